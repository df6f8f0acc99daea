#pragma once

#include <QLabel>

// What a page shows in place of a part whose library could not be loaded
// (a web view, a chart): the reason in a centred, wrapped line. The loaders
// make it with their own text and name (VokWebEngineLoader,
// VokChartsLoader); tests find it by that name.
class VokUnavailableNotice : public QLabel
{
    Q_OBJECT

public:
    VokUnavailableNotice(const QString& text, const QString& name, QWidget* parent);
};
