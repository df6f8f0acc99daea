#pragma once

#include <QString>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TovMessageBox;
class VokSheet;

// The parts the three password pages build alike: the centre frame, the
// form's rows, its submit button, and the message box every answer shows.
namespace PasswordSheetForm {

// The frameless "bookListFrame" in the page's centre; the form goes into
// the returned layout. centred: a "frameWrap" inside it holds the form in
// the middle of the page, as the two recovery pages want.
QVBoxLayout* addCentreFrame(VokSheet* sheet, bool centred);
QLabel* addTip(QVBoxLayout* layout, const char* name, const QString& text, bool wordWrap);
// A row of the grid: the label in column 0, the field in column 1.
QLineEdit* addGridRow(QGridLayout* grid, int row, const char* labelName, const QString& text,
                      const char* editName);
QPushButton* addSubmitButton(QVBoxLayout* layout, const QString& text);
// An information box with an empty title whose click goes to the page's
// onMsgClicked(int), which closes it. focus: the field that takes the focus
// now and again once the box is answered (the page is disabled while the
// box is up, which takes the focus away).
TovMessageBox* showMessage(VokSheet* sheet, const QString& text, QWidget* focus = nullptr);

} // namespace PasswordSheetForm
