/*
 * Lets the user choose a font family and hands it back as text. getFont() builds the dialog, runs
 * it and reads the family the button slots left behind; an empty family stands for no choice
 * throughout.
 */
#include "vokfontdialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontComboBox>
#include <QPushButton>
#include <QVBoxLayout>

VokFontDialog::VokFontDialog(QWidget* parent)
    : TovDialog(parent)
{
    m_fontBox = new QFontComboBox(this);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fontBox);
    layout->addWidget(m_buttonBox);
    m_buttonBox->button(QDialogButtonBox::Ok)->setFocusPolicy(Qt::NoFocus);
    m_buttonBox->button(QDialogButtonBox::Cancel)->setFocusPolicy(Qt::NoFocus);
    // The list takes the keys (the arrows, a family's name typed) and
    // Return and Enter take the family shown.
    setDefaultAnswer(m_buttonBox->button(QDialogButtonBox::Ok));
    m_fontBox->setFocus();
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &VokFontDialog::onAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &VokFontDialog::onRejected);
    adjustSizeLater();
}

QString VokFontDialog::getFont(bool* ok, const QString& initialFamily)
{
    QString family;
    {
        VokFontDialog dialog;
        dialog.setCurrentFamily(initialFamily);
        dialog.execLoop();
        // Read only after the loop has ended, and copied out because the dialog is destroyed at
        // the end of this block.
        family = dialog.chosenFamily();
    }
    // The stored family starts empty and only accepting fills it, so cancelling gives an empty
    // text and false.
    if (ok)
        *ok = !family.isEmpty();
    return family;
}

void VokFontDialog::setCurrentFamily(const QString& family)
{
    m_fontBox->setCurrentFont(QFont(family));
}

void VokFontDialog::onAccepted()
{
    accept();
    m_chosenFamily = m_fontBox->currentFont().family();
    emit fontChanged(m_chosenFamily);
}

void VokFontDialog::onRejected()
{
    reject();
    // Forgets a family accepted in an earlier run of the same dialog.
    m_chosenFamily.clear();
}
