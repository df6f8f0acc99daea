#pragma once

#include <QFrame>

#include "vokkrecord.h"

class AudioPlayer;
class QLabel;
class Tovlabel;

// A home-page strip for books whose items carry sound: an album picture, the
// sound player for one item of the current book and the item's title.
class AlbumView : public QFrame
{
    Q_OBJECT
public:
    explicit AlbumView(QWidget* parent = nullptr);

    // Loads an item of the current book; unchanged when the book has none.
    void refresh();
    void pause();

    AudioPlayer* player() const { return m_player; }
    QLabel* titleLabel() const { return m_title; }
    const VokKrecord& item() const { return m_item; }
    Tovlabel* albumLabel() const { return m_album; }

signals:
    void clicked(const QString& bookId, int id);

public slots:
    void onClicked();

private:
    Tovlabel* m_album = nullptr;
    QLabel* m_title = nullptr;
    AudioPlayer* m_player = nullptr;
    // The item the player holds.
    VokKrecord m_item;
};
