#pragma once

#include <QString>

#include "tovdialog.h"

class QDialogButtonBox;
class QFontComboBox;

// The small skinned dialog in which the user picks a font family for the skin
// from the installed fonts.
class VokFontDialog : public TovDialog
{
    Q_OBJECT
public:
    explicit VokFontDialog(QWidget* parent = nullptr);

    // Runs the dialog with initialFamily selected and returns the family the
    // user accepted, or an empty text; ok (may be null) tells which.
    static QString getFont(bool* ok, const QString& initialFamily);

    void setCurrentFamily(const QString& family);
    QString chosenFamily() const { return m_chosenFamily; }
    QFontComboBox* fontBox() const { return m_fontBox; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void fontChanged(const QString& family);

public slots:
    void onAccepted();
    void onRejected();

private:
    QFontComboBox* m_fontBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QString m_chosenFamily;
};
