#include "vokdatautils.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <QCoreApplication>

#include "apppref.h"
#include "vokclock.h"

namespace {
// The process part of every id and the counter behind the last three bytes.
quint64 g_processValue = 0;
std::atomic<quint32> g_counter{0};
std::once_flag g_idSetUp;

// The generator of the original id scheme (a linear congruential generator
// seeded with the clock's milliseconds); its quality does not matter here, it
// only has to differ between processes, and the process id is mixed in.
class IdSeedGenerator
{
public:
    explicit IdSeedGenerator(quint32 seed) : m_state(seed) {}
    quint32 next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 16) & 0x7FFF;
    }

private:
    quint32 m_state;
};

void setUpProcessValue()
{
    const quint32 pid = static_cast<quint32>(QCoreApplication::applicationPid());
    IdSeedGenerator generator(static_cast<quint32>(QTime::currentTime().msec()));
    const quint64 a = generator.next();
    const quint64 b = generator.next();
    const quint64 c = generator.next();
    const quint64 d = generator.next();
    quint64 r = (((a << 16) | b) << 32) | ((c << 16) | d);
    r ^= static_cast<quint64>(pid & 0xFF) << 24;
    r ^= static_cast<quint64>((pid >> 8) & 0xFF) << 32;
    r ^= static_cast<quint64>((pid >> 16) & 0xFF) << 8;
    r ^= static_cast<quint64>((pid >> 24) & 0xFF) << 16;
    // Zero marks "not made yet"; a zero result is bumped to stay made.
    g_processValue = r ? r : 1;
    g_counter = generator.next();
}

char hexDigit(int value)
{
    return "0123456789abcdef"[value & 0xF];
}
} // namespace

namespace vokutils {

QDateTime serverNowUtc()
{
    const int offset = AppPref::instance()->timeOffset();
    return VokClock::instance()->utcNow().addSecs(offset);
}

QDateTime serverNow()
{
    return serverNowUtc().toLocalTime();
}

uint serverNowSecs()
{
    return static_cast<uint>(serverNowUtc().toSecsSinceEpoch());
}

QString newObjectId()
{
    std::call_once(g_idSetUp, setUpProcessValue);
    const quint32 t = serverNowSecs();
    const quint32 n = g_counter.fetch_add(1);

    unsigned char bytes[12];
    bytes[0] = static_cast<unsigned char>(t >> 24);
    bytes[1] = static_cast<unsigned char>(t >> 16);
    bytes[2] = static_cast<unsigned char>(t >> 8);
    bytes[3] = static_cast<unsigned char>(t);
    for (int i = 0; i < 5; ++i)
        bytes[4 + i] = static_cast<unsigned char>(g_processValue >> (8 * i));
    bytes[9] = static_cast<unsigned char>(n >> 16);
    bytes[10] = static_cast<unsigned char>(n >> 8);
    bytes[11] = static_cast<unsigned char>(n);

    QString id(24, Qt::Uninitialized);
    for (int i = 0; i < 12; ++i) {
        id[2 * i] = QLatin1Char(hexDigit(bytes[i] >> 4));
        id[2 * i + 1] = QLatin1Char(hexDigit(bytes[i]));
    }
    return id;
}

uint objectIdTime(const QString& id)
{
    if (id.size() != 24)
        return 0;
    bool ok = false;
    const uint time = id.left(8).toUInt(&ok, 16);
    return ok ? time : 0;
}

QString objectIdDate(const QString& id)
{
    return QDateTime::fromSecsSinceEpoch(objectIdTime(id), Qt::UTC).toString("yyMMdd");
}

bool isObjectId(const QString& id)
{
    // Checked by hand: start-up asks this before anything else would load
    // the regular expression compiler.
    if (id.size() != 24)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

void escapeField(QByteArray& field)
{
    field.replace("&", "&amp;");
    field.replace("\n", "&ln;");
    field.replace(",", "&dot;");
}

QString unescapeField(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("&dot;"), QLatin1String(","));
    result.replace(QLatin1String("&ln;"), QLatin1String("\n"));
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

QString sqlEscape(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

void setObjectIdCounter(quint32 value)
{
    std::call_once(g_idSetUp, setUpProcessValue);
    g_counter = value;
}

} // namespace vokutils
