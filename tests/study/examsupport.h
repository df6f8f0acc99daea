#pragma once

#include <memory>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "cardfixture.h"
#include "learnfixture.h"
#include "tovmessagebox.h"

// ---- Helpers for the exam tests ----
namespace VokTest {

// The visible message box of that object name (any box for an empty
// name); null when none is up.
inline TovMessageBox* shownBox(const QString& name = QString())
{
    for (TovMessageBox* box : visibleWindows<TovMessageBox>()) {
        if (name.isEmpty() || box->objectName() == name)
            return box;
    }
    return nullptr;
}

// Presses a standard button of a box.
inline bool pressBox(TovMessageBox* box, QDialogButtonBox::StandardButton button)
{
    QPushButton* push = box ? box->buttonBox()->button(button) : nullptr;
    if (!push)
        return false;
    push->click();
    return true;
}

// Answers the modal box that a call is about to put up (it waits in its own
// event loop): polls for it and presses the button once it shows. The
// returned flag turns true when the box was answered.
inline std::shared_ptr<bool> answerModalBox(QDialogButtonBox::StandardButton button,
                                            const QString& name = QStringLiteral("msgDialog"))
{
    auto answered = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto rounds = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        if (pressBox(shownBox(name), button)) {
            *answered = true;
        } else if (++*rounds < 500) {
            return;
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
    return answered;
}

// A book of a word kbase (kind 0) for exams: count words "word<n>" /
// "meaning <n>" (asked as choices) and one recite line (judged by the
// user) per entry of lines, in one pack; returns the pack file.
inline QString makeExamBook(DataFixture& fixture, const QString& bookId, int words, const QStringList& lines,
                            int packId = 2)
{
    QList<CardItem> items;
    for (int i = 1; i <= words; ++i) {
        CardItem item;
        item.question = QStringLiteral("word%1").arg(i);
        item.answer = QStringLiteral("meaning %1").arg(i);
        item.refId = learnRefId(i);
        items << item;
    }
    for (int i = 1; i <= lines.size(); ++i) {
        CardItem item;
        item.question = QStringLiteral("line %1").arg(i);
        item.answer = lines.at(i - 1);
        item.qtype = 4;
        item.refId = learnRefId(words + i);
        items << item;
    }
    const QString file = makeCardPack(fixture, packId, bookId, items, 1);
    fixture.exec(file, QStringLiteral("update krecords set ord = id"));
    closeFixtureFile(file);
    fixture.exec(fixture.booksFile(), QStringLiteral("update books set name = ?, count = ? where _id = ?"),
                 {QStringLiteral("Exam book"), words + int(lines.size()), bookId});
    return file;
}

} // namespace VokTest
