#include <type_traits>

#include <QStringList>

#include "vokneutralframeworkhost.h"
#include "voktest.h"

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

class BookTables : public VokNeutralFrameworkHost
{
public:
    QString defaultBookId() override { return QStringLiteral("installed-book"); }
};

// The program's answers must cover every question: an interface with a
// question left unanswered cannot be made.
static_assert(std::is_abstract<VokFrameworkHost>::value, "VokFrameworkHost has neutral answers of its own");

} // namespace

// How a layer reaches the program: the neutral answers when nothing is
// installed, each named in the log once, and fakes installed for a scope.
class TestVokHost : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_warnings.clear();
        qInstallMessageHandler(collectWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void anUnansweredQuestionIsLoggedOnce()
    {
        QVERIFY(!VokFrameworkHost::isInstalled());
        VokFrameworkHost& host = VokFrameworkHost::get();
        QCOMPARE(host.userName(QStringLiteral("u1")), QString());
        QCOMPARE(host.userName(QStringLiteral("u2")), QString());
        QVERIFY(host.kbaseIds().isEmpty());
        QCOMPARE(g_warnings.size(), 2);
        QVERIFY2(g_warnings.at(0).startsWith("VokFrameworkHost::userName"), qPrintable(g_warnings.at(0)));
        QVERIFY2(g_warnings.at(1).startsWith("VokFrameworkHost::kbaseIds"), qPrintable(g_warnings.at(1)));
    }

    void aScopedFakeAnswersThenTheOldAnswersReturn()
    {
        BookTables outer;
        VokFrameworkHost::install(&outer);
        {
            BookTables inner;
            VokFrameworkHost::ScopedInstall installed(&inner);
            QCOMPARE(&VokFrameworkHost::get(), &inner);
            QCOMPARE(VokFrameworkHost::get().defaultBookId(), QStringLiteral("installed-book"));
        }
        QCOMPARE(&VokFrameworkHost::get(), &outer);
        VokFrameworkHost::install(nullptr);
        QVERIFY(!VokFrameworkHost::isInstalled());
        // What the fake does not override keeps its neutral answer.
        QCOMPARE(outer.userEmail(QStringLiteral("u1")), QString());
    }
};

VOK_TEST_MAIN_CORE(TestVokHost)
#include "tst_vokhost.moc"
