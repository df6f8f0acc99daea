#pragma once

#include "voksheetdelegate.h"

// The delegate of the library's krecord list: its check boxes (column 0)
// have hover images. Its drawing and mouse handling come with the list.
class KrecordSheetDelegate : public VokSheetDelegate
{
    Q_OBJECT
public:
    explicit KrecordSheetDelegate(QObject* parent = nullptr);
};
