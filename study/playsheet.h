#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include "vokkrecord.h"
#include "voklistcursor.h"
#include "voksheet.h"

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QTimer;
class QToolButton;
class VokPlayController;
class VokVolumeControl;
class WebViewContainer;

// The page that plays krecords one after another like a slide show: each
// item is a web card filled from a page template, its sound is spoken, and
// once the card's animation and the speech have both ended the page waits
// the chosen interval and moves on. The user pauses, steps, jumps to the
// first or last item, loops, changes the interval and the order and sets
// the volume; the controls fade away while the mouse rests on a playing
// page. The items come from the play controller.
//
// Every wait is a timer the page hands out, and every time it compares
// comes from the program's clock, so a test fires the one and sets the
// other instead of sleeping.
class PlaySheet : public VokSheet
{
    Q_OBJECT
public:
    // Voice states: idle, to speak, waiting for linked content, waiting for
    // the sound download.
    enum Voice { VoiceIdle = 0, VoiceToSpeak = 1, VoiceWaitLink = 2, VoiceWaitSound = 3 };
    // Speech states: not ended, ended (or none wanted), ended without a
    // sound file.
    enum Speech { SpeechPending = 0, SpeechDone = 1, SpeechMissing = 2 };

    static constexpr int IdleCheckMs = 500;
    static constexpr int IdleSeconds = 5;
    static constexpr int TipMs = 3000;
    static constexpr int RetryMs = 1000;
    static constexpr int FadeMs = 500;
    static constexpr int ShowViewDelayMs = 100;
    static constexpr int ZeroIntervalMs = 500;
    // Pixels (Manhattan length) a mouse move must go to count as activity.
    static constexpr int MoveThreshold = 10;
    // The tag the speaker plays auto-play items under.
    static constexpr int SpeakTag = 7;

    explicit PlaySheet(QWidget* parent = nullptr);
    ~PlaySheet() override;

    // Plays what the controller is set to: no ids means the positions of
    // the source; play starts at startPosition.
    // idsEnd not done: the list holds more ids than these, those past it
    // read while the first ones play.
    void startPlay(int mode, const QString& bookId, int kbiid, int level, int total, const QVector<int>& ids,
                   int startPosition, const VokListCursor& idsEnd = VokListCursor::ended());
    void closeSheet() override;

    // The settings of the current user.
    static QString loopKey();
    static QString intervalKey();
    static QString orderKey();
    // The steps of the interval button, in seconds.
    static const QVector<int>& intervalSteps();
    // The edition that plays pictures without speech or fading controls.
    static bool isPictureEdition();
    // The skin picture of the play button: what a click does, pause while
    // playing and play while paused.
    static QString playIconName(bool playing);

    // State a test reads.
    bool isPlaying() const { return m_playing; }
    bool isActive() const { return m_active; }
    int currentIndex() const { return m_current; }
    int interval() const { return m_interval; }
    int orderMode() const { return m_orderMode; }
    int voiceState() const { return m_voiceState; }
    int speechState() const { return m_speechState; }
    bool animationDone() const { return m_animationDone; }
    bool maySpeak() const { return m_maySpeak; }
    VokKrecord currentKrecord() const { return m_krecord; }
    QString renderedHtml() const { return m_html; }
    WebViewContainer* container() const { return m_container; }
    // The frame around the card view.
    QFrame* webFrame() const { return m_webFrame; }
    QTimer* nextTimer() const { return m_nextTimer; }
    QTimer* linkRetryTimer() const { return m_linkRetryTimer; }
    QTimer* soundWaitTimer() const { return m_soundWaitTimer; }
    QTimer* tipTimer() const { return m_tipTimer; }
    QTimer* idleTimer() const { return m_idleTimer; }
    QPropertyAnimation* fadeAnimation() const { return m_fade; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* progressLabel() const { return m_progressLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QFrame* playerFrame() const { return m_playerFrame; }
    QFrame* controlFrame() const { return m_controlFrame; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* firstButton() const { return m_first; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }
    QToolButton* loopButton() const { return m_loop; }
    QToolButton* intervalButton() const { return m_intervalButton; }
    QToolButton* orderButton() const { return m_orderButton; }
    VokVolumeControl* volumeControl() const { return m_volume; }

signals:
    void rankChanged();

public slots:
    void start(int mode, const QString& bookId, int kbiid, int level, int total);
    void start(int position);
    void onToFirstItem();
    void onToPreItem();
    void onPlayItem();
    void onToNextItem();
    void onToLastItem();
    void onPlayEnded(const QString& krecordId, bool ok);
    void onLoop();
    void onInterval();
    void playItem();
    void onDataArrived();
    void onVoiceArrived(const QString& krecordId);
    void onOrder();
    void onMuteChanged(bool muted);
    void onAnimationFinished();
    void onBeginSpeak();
    void onJSAnimationFinished();
    void slotHotKeyAction();
    void onSchemeChanged(const QString& text);
    void onVolumeSliderMoved();
    void updatePlayIcon();
    void updateStepIcons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void placeOverlays();
    void placeTip();
    QToolButton* makeButton(QWidget* parent, const char* name, const QString& tip, const QString& key);
    void setActive(bool active);
    void loadSettings();
    void goTo(int position, bool throttled);
    // The list's last item, once its ids are all read.
    void goToLast();
    void showItem(const VokKrecord& item);
    // Stops the waits that belong to the item on screen.
    void stopItemTimers();
    void renderCard();
    void scheduleNext();
    void updateButtons();
    void updateProgress();
    void showTip(const QString& text, bool timed);
    void fade(bool show);
    void onFadeFinished();
    void onIdleCheck();
    void touchActivity();
    uint now() const;
    void restyle(QWidget* widget);
    bool hasItem() const { return m_current >= 0 && !m_krecord.isEmpty(); }

    VokPlayController* m_controller = nullptr;
    WebViewContainer* m_container = nullptr;
    // The container's view widget, whose children draw the card.
    QPointer<QWidget> m_cardView;
    bool m_active = false;
    int m_current = -1;
    QString m_lastBookId;
    bool m_playing = false;
    int m_interval = 1;
    int m_voiceState = VoiceToSpeak;
    int m_orderMode = 0;
    uint m_lastActivity = 0;
    // The clock second of the last throttled move; 0: none since the reset.
    uint m_lastMoveSecond = 0;
    VokKrecord m_krecord;
    bool m_maySpeak = false;
    int m_speechState = SpeechPending;
    bool m_animationDone = false;
    QString m_html;
    QPoint m_lastMousePoint;
    bool m_downloaderConnected = false;

    QFrame* m_webFrame = nullptr;
    QFrame* m_playerFrame = nullptr;
    QFrame* m_controlFrame = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_loop = nullptr;
    QToolButton* m_intervalButton = nullptr;
    QToolButton* m_orderButton = nullptr;
    VokVolumeControl* m_volume = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QFrame* m_tipsFrame = nullptr;
    QLabel* m_tipLabel = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;

    QTimer* m_nextTimer = nullptr;
    QTimer* m_linkRetryTimer = nullptr;
    QTimer* m_soundWaitTimer = nullptr;
    QTimer* m_tipTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    QTimer* m_showViewTimer = nullptr;
};
