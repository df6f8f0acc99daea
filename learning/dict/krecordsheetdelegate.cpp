#include "krecordsheetdelegate.h"

KrecordSheetDelegate::KrecordSheetDelegate(QObject* parent)
    : VokSheetDelegate(parent)
{
    m_iconColumns.push_back(0);
}
