#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "voksoundplayer.h"

// A quiet sound player the test drives by hand: it records what it was asked
// to play and reports an end, an error, a length or a position when told to.
// install() makes it the factory's player for the test's lifetime.
class FakeSoundPlayer : public VokSoundPlayer
{
    Q_OBJECT
public:
    explicit FakeSoundPlayer(QObject* parent = nullptr);
    ~FakeSoundPlayer() override;

    void setSource(const QString& file) override;
    void setSourceData(const QByteArray& data) override;
    void clearSource() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 msecs) override;
    State state() const override { return m_state; }
    qint64 totalTime() const override { return m_total; }
    qint64 currentTime() const override { return m_position; }

    // Test drivers.
    void finish();
    void fail();
    void setTotal(qint64 msecs);
    void advance(qint64 msecs);

    // Every player made since install(), oldest first.
    static QList<FakeSoundPlayer*>& made();
    static void install();
    static void uninstall();

    QString source;
    // Sources in the order given, and the bytes each file held when it was
    // given (temporary files are reused later).
    QStringList sources;
    QList<QByteArray> sourceBytes;
    int playCount = 0;
    int pauseCount = 0;
    QList<qint64> seeks;

private:
    void setState(State state);

    State m_state = StoppedState;
    qint64 m_total = -1;
    qint64 m_position = 0;
};
