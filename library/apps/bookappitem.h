#pragma once

#include <memory>
#include <vector>

#include <QRect>
#include <QString>
#include <QVector>

// One node of the book apps tree: the root, a folder or a book set. Owned by
// BookAppModel and touched on the GUI thread only.
struct BookAppItem
{
    enum Type { Root = 0, BookSet = 1, OldFolder = 2, Folder = 3 };

    std::vector<std::unique_ptr<BookAppItem>> children;
    QString name;
    QString id;
    int type = Root;
    BookAppItem* parent = nullptr;
    bool loaded = false;
    QVector<QString> bookIds;
    double learnedPercent = -1.0;
    double finishedPercent = -1.0;
    // Where the grid last painted the icon and the name (view coordinates).
    QRect iconRect;
    QRect textRect;

    bool isFolderLike() const { return type == Root || type == OldFolder || type == Folder; }
};
