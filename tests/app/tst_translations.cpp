// The interface translations: every text of the code is in both translation
// files with a finished translation that keeps its placeholders, and counted
// units read naturally in each edition's language.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include "voktest.h"
#include "vokunits.h"

namespace {

// Drives both the file names and most of the test rows. The skin menu and units tests spell out
// their own rows, so a language added here must be added there by hand.
const QStringList Languages{QStringLiteral("zh"), QStringLiteral("ja")};

QString tsPath(const QString& language)
{
    return VokTest::sourceDir() + "/lang/vok_" + language + ".ts";
}

// An unreadable file gives the same empty bytes as an empty one; a caller that must tell them
// apart has to check the file itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// %1..%9 and %n (or its localised %Ln) as a set: a translation may reorder
// them but must neither drop nor add one.
QStringList placeholders(const QString& text)
{
    // The capture leaves out the percent sign and takes a single digit, so "%1 of %2" gives "1"
    // and "2".
    static const QRegularExpression marker(QStringLiteral("%(L?n|[1-9])"));
    QStringList found;
    auto it = marker.globalMatch(text);
    while (it.hasNext()) {
        QString name = it.next().captured(1);
        if (name == QLatin1String("Ln"))
            name = QStringLiteral("n");
        // Repeats are dropped, so a form that uses %1 twice still matches a source that uses it
        // once.
        if (!found.contains(name))
            found << name;
    }
    // Sorting makes the lists comparable with ==: "%2的%1" is found as 2, 1 and becomes 1, 2, the
    // same as for "%1 of %2".
    found.sort();
    return found;
}

// One entry of a .ts file. An empty type means the translation is finished; forms holds one text
// for a plain message and one per numerusform for a counted one.
struct Message {
    QString context;
    QString source;
    QString type;
    QStringList forms;
};

// Every message of a .ts file, obsolete ones included (their type says so).
QVector<Message> readMessages(const QString& path, QString* error)
{
    QFile file(path);
    // The error is written only on failure, so the caller passes a valid pointer to an empty
    // string and tests it before using the list.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QVector<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A context's name stands before its messages in the file, so the value read here holds
        // for the messages that follow until the next name.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            Message message;
            message.context = context;
            // Walks the direct children of the message and stops at its end tag. This works only
            // if each branch below reads its element through to that element's own end tag.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    message.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    // Attributes belong to the current start tag and are gone after the next
                    // readNext(), so the type is taken before the text.
                    message.type = xml.attributes().value(QLatin1String("type")).toString();
                    QString text;
                    // Read by hand because a translation holds either plain text or numerusform
                    // children, and readElementText() would raise an error on a child element.
                    // Each numerusform is read to its own end tag, so the end tag that breaks the
                    // loop is the translation's. Broken XML ends the loop too, since atEnd() is
                    // then true.
                    while (!xml.atEnd()) {
                        xml.readNext();
                        if (xml.isCharacters())
                            text += xml.text();
                        else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                            message.forms << xml.readElementText();
                        else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                            break;
                    }
                    // With numerusform children, text has only gathered the white space between
                    // them and is dropped. Without them it is the one form, even when empty, so
                    // that faultOf() has something to report.
                    if (message.forms.isEmpty())
                        message.forms << text;
                } else {
                    // Passes over other children whole, so that nothing nested in them is taken
                    // for a source or translation.
                    xml.skipCurrentElement();
                }
            }
            messages << message;
        }
    }
    // A parse error also ends the loop above, so the list may then be cut short; the error string
    // is what tells a partial list from a full one.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// What is wrong with one message of a file, empty when nothing is.
QString faultOf(const Message& message)
{
    // Must come first: texts the code no longer uses may be empty or unfinished without being a
    // fault.
    if (message.type == QLatin1String("obsolete") || message.type == QLatin1String("vanished"))
        return QString();
    // Whatever other type is set, such as "unfinished", counts as a fault even if the text itself
    // is good.
    if (!message.type.isEmpty())
        return QStringLiteral("not finished");
    const QStringList wanted = placeholders(message.source);
    // A counted message must pass in each of its forms; the first bad form decides the text
    // returned.
    for (const QString& form : message.forms) {
        // Needed beside the placeholder check: for "Close" with an empty translation both
        // placeholder lists are empty and would compare equal.
        if (form.trimmed().isEmpty())
            return QStringLiteral("empty translation");
        // The message is filled by one arg() call with three texts, which replaces in a single
        // pass. Chained calls would also replace a %2 or %3 that the quoted form itself contains.
        if (placeholders(form) != wanted)
            return QStringLiteral("placeholders %1 in \"%2\", the source has %3")
                .arg(placeholders(form).join(','), form, wanted.join(','));
    }
    return QString();
}

} // namespace

// Qt Test calls the private slots and runs each test once per row of the slot with the same name
// plus _data. The first two tests work on the .ts files of the source tree, the later ones on the
// built .qm files, so those need the translations to have been compiled.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    // "lupdate" over the code leaves both files as they are: no text of the
    // code is missing from them and none is left that the code dropped.
    void filesHoldEveryTextOfTheCode()
    {
        // lupdate rewrites the files it is given, so it works on copies and the source tree stays
        // untouched. The folder is deleted when the test returns.
        QTemporaryDir dir;
        // The comparison below is byte for byte, so these options have to fit the way the files in
        // the tree are written. Without locations, moving code around does not change a file;
        // without obsolete entries, a text dropped from the code shows up as a difference.
        QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-ui-lines"),
                              QStringLiteral("-no-obsolete")};
        for (const QString& folder : QStringLiteral(VOK_TR_SOURCE_DIRS).split(','))
            arguments << VokTest::sourceDir() + '/' + folder;
        // Arguments after this one are taken as translation files, so the source folders have to
        // come before it.
        arguments << QStringLiteral("-ts");
        for (const QString& language : Languages) {
            QVERIFY(QFile::copy(tsPath(language), dir.filePath("vok_" + language + ".ts")));
            arguments << dir.filePath("vok_" + language + ".ts");
        }
        QProcess lupdate;
        lupdate.start(QStringLiteral(VOK_LUPDATE_PATH), arguments);
        // Also false when lupdate could not be started; errorString() then gives the reason.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);
        for (const QString& language : Languages) {
            const QByteArray updated = readAll(dir.filePath("vok_" + language + ".ts"));
            QVERIFY2(updated == readAll(tsPath(language)),
                     qPrintable("lang/vok_" + language
                                + ".ts is not up to date with the code: build the \"lupdate\" target and fill the new "
                                  "entries with tools/translations.py\n"
                                + QString::fromUtf8(lupdate.readAllStandardOutput())));
        }
    }

    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : Languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        QString error;
        const QVector<Message> messages = readMessages(tsPath(language), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // With no messages the loop below would find no fault and the test would pass without
        // having checked anything.
        QVERIFY(!messages.isEmpty());
        // Faults are gathered rather than failing at the first, so one run lists them all.
        QStringList faults;
        for (const Message& message : messages) {
            const QString fault = faultOf(message);
            if (!fault.isEmpty())
                faults << message.context + " / \"" + message.source + "\": " + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " fault(s) in lang/vok_" + language
                                              + ".ts:\n" + faults.join('\n')));
    }

    // The check above would pass on anything if it could not see a fault.
    void aTranslationThatChangesItsPlaceholdersIsAFault_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fault");
        // Both sides sort to 1, 2, so the changed order is accepted.
        QTest::newRow("kept, reordered") << "%1 of %2" << "%2的%1" << "" << false;
        QTest::newRow("dropped") << "Mark %1 items" << "标记词条" << "" << true;
        QTest::newRow("added") << "Version" << "版本 %1" << "" << true;
        QTest::newRow("plural kept as %Ln") << "%n day(s)" << "%Ln天" << "" << false;
        QTest::newRow("plural dropped") << "%n day(s)" << "天" << "" << true;
        // The text would pass the other checks; only the type makes this row a fault.
        QTest::newRow("unfinished") << "Close" << "关闭" << "unfinished" << true;
        QTest::newRow("empty") << "Close" << "" << "" << true;
        // An empty translation that would be a fault if the type were not looked at first.
        QTest::newRow("obsolete is not checked") << "Old" << "" << "vanished" << false;
    }
    void aTranslationThatChangesItsPlaceholdersIsAFault()
    {
        QFETCH(QString, source);
        QFETCH(QString, translation);
        QFETCH(QString, type);
        QFETCH(bool, fault);
        const Message message{QStringLiteral("C"), source, type, {translation}};
        // Compares only whether there is a fault, not which one, so the wording in faultOf() may
        // change freely.
        QCOMPARE(!faultOf(message).isEmpty(), fault);
    }

    // Two texts of one page that mean different things never read alike:
    // the reset page's code from the mail and the picture's check code; the
    // estimate's button for a word not known and its result's count of the
    // samples never answered.
    void textsOfOnePageReadDifferently_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("contextA");
        QTest::addColumn<QString>("textA");
        QTest::addColumn<QString>("contextB");
        QTest::addColumn<QString>("textB");
        // Each entry is context, text, context, text. The texts are lookup keys and must match the
        // code's literals exactly, including the spelling and trailing space of "Unkown: "; a
        // mismatch finds no translation.
        const QVector<QStringList> pairs{
            {"RecoverPasswordSheet", "Ticket Code:", "CheckCodeWidget", "Check Code"},
            {"RecoverPasswordSheet", "Ticket Code:", "RecoverPasswordSheet", "Please input check code."},
            {"EvaluateSheet", "Forget", "EvaluateFinishBox", "Unkown: "},
        };
        for (const QString& language : Languages) {
            for (const QStringList& pair : pairs)
                QTest::newRow(qPrintable(language + ": " + pair.at(1) + " / " + pair.at(3)))
                    << language << pair.at(0) << pair.at(1) << pair.at(2) << pair.at(3);
        }
    }
    void textsOfOnePageReadDifferently()
    {
        QFETCH(QString, language);
        QFETCH(QString, contextA);
        QFETCH(QString, textA);
        QFETCH(QString, contextB);
        QFETCH(QString, textB);
        QTranslator translator;
        QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
        const auto bare = [&](const QString& context, const QString& text) {
            QString translated = translator.translate(qPrintable(context), qPrintable(text));
            // Drops colons and full stops of either width, so that two labels differing only in
            // punctuation count as alike.
            translated.remove(QRegularExpression(QStringLiteral("[:：。.]")));
            return translated.trimmed();
        };
        const QString a = bare(contextA, textA);
        const QString b = bare(contextB, textB);
        // Tested first because every string contains the empty one: a missing translation would
        // otherwise be reported as two texts that read alike.
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // Checked both ways, so a text that merely extends the other fails as well as an equal
        // one.
        QVERIFY2(!a.contains(b) && !b.contains(a), qPrintable(a + " / " + b));
    }

    // The skin menu names the desktop frame apart from the default skin,
    // whose name it would otherwise repeat.
    void skinMenuNamesTheDesktopFrameApart_data()
    {
        // The key is what the skin file puts before the "=" on the line with the skin's name in
        // that language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::newRow("zh") << "zh"
                            << "name_zh_CN";
        QTest::newRow("ja") << "ja"
                            << "name_ja";
    }
    void skinMenuNamesTheDesktopFrameApart()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QTranslator translator;
        QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
        QFile css(VokTest::binDir() + "/skin/default/common/skin.css");
        QVERIFY(css.open(QIODevice::ReadOnly | QIODevice::Text));
        QString defaultName;
        for (const QString& line : QString::fromUtf8(css.readAll()).split('\n')) {
            // The "=" is part of the match, so a longer key that begins the same way is not taken.
            // For "name_ja", seven characters, the name starts at index 8. If the key occurs
            // twice, the last line counts.
            if (line.trimmed().startsWith(key + '='))
                defaultName = line.trimmed().mid(key.size() + 1);
        }
        const QString frame = translator.translate("TovSkin", "Default Skin");
        QVERIFY(!defaultName.isEmpty() && !frame.isEmpty());
        QVERIFY2(!frame.contains(defaultName) && !defaultName.contains(frame), qPrintable(frame + " / " + defaultName));
    }

    // A password refused for its length says the length wanted.
    void refusedPasswordLengthIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : Languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void refusedPasswordLengthIsNamed()
    {
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
        // The source text names no length, so the numbers can only come from the translation.
        const QString text = translator.translate("RegisterSheet", "Wrong Password");
        QVERIFY2(text.contains(QLatin1String("6")) && text.contains(QLatin1String("16")), qPrintable(text));
    }

    // A line the program puts together from parts ends in the edition's own
    // punctuation, not in an ASCII full stop.
    void composedLinesEndInTheEditionsPunctuation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        for (const QString& language : Languages) {
            QTest::newRow(qPrintable(language + ": a sync failure")) << language << "MainWindow"
                                                                     << "%1: %2.";
            QTest::newRow(qPrintable(language + ": an invalid expression"))
                << language << "DictView"
                << "This is not a valid regular expression: %1.";
        }
    }
    void composedLinesEndInTheEditionsPunctuation()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QTranslator translator;
        QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
        // The third argument is the disambiguation, which is part of the lookup key: the sync text
        // is found only with this exact string, the DictView text without one. The placeholders
        // stay unfilled, as translate() does not replace them.
        const QString text =
            translator.translate(qPrintable(context), qPrintable(source),
                                 context == "MainWindow" ? "which part of a sync failed: why" : nullptr);
        // Also rejects the ASCII colon and space that "%1: %2." has in the source.
        QVERIFY2(text.endsWith(QChar(0x3002)) && !text.contains(QLatin1String(": ")), qPrintable(text));
    }

    void unitsInTheEditionsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        // The empty entry stands for the untranslated source texts. The order must match the
        // expected texts in each row below, which are picked by the same index.
        const QStringList languages{QString(), QStringLiteral("zh"), QStringLiteral("ja")};
        // The sizes fix where the unit changes: 1024 * 1024 - 1 bytes is just under 1024 KB, so it
        // rounds to "1,024 KB" and does not become "1.00 MB".
        const QVector<QPair<QString, QStringList>> rows{
            {"21 seconds ago", {"21 second(s) ago", "21秒前", "21秒前"}},
            {"1 hour 2 minutes ago", {"1 hour(s) 2 minute(s) ago", "1小时2分钟前", "1時間2分前"}},
            {"3 days", {"3 day(s)", "3天", "3日"}},
            {"3 MiB", {"3.00 MB", "3.00 MB", "3.00 MB"}},
            {"1 MiB - 1 byte", {"1,024 KB", "1,024 KB", "1,024 KB"}},
            {"two items", {"a, b", "a，b", "a、b"}},
        };
        for (const auto& row : rows) {
            for (int i = 0; i < languages.size(); ++i) {
                const QString name = (languages.at(i).isEmpty() ? QStringLiteral("source") : languages.at(i));
                QTest::newRow(qPrintable(name + ": " + row.first)) << languages.at(i) << row.first << row.second.at(i);
            }
        }
    }
    void unitsInTheEditionsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, what);
        QFETCH(QString, text);
        QTranslator translator;
        if (!language.isEmpty()) {
            QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
            // Installed in the application, unlike in the tests above that ask the translator
            // directly, because the VokUnits calls below are not handed one.
            QCoreApplication::installTranslator(&translator);
        }
        // Set for the source texts too, so that number formatting such as the comma in "1,024"
        // does not depend on the locale of the machine.
        QLocale::setDefault(language.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(language));
        QString shown;
        // The row's label also selects the call. The final else serves "two items", whose empty
        // middle entry must leave no separator behind; a new row needs a branch of its own before
        // it.
        if (what == QLatin1String("21 seconds ago"))
            shown = VokUnits::ago(VokUnits::count(VokUnits::Seconds, 21));
        else if (what == QLatin1String("1 hour 2 minutes ago"))
            shown = VokUnits::ago(
                VokUnits::join({VokUnits::count(VokUnits::Hours, 1), VokUnits::count(VokUnits::Minutes, 2)}));
        else if (what == QLatin1String("3 days"))
            shown = VokUnits::count(VokUnits::Days, 3);
        else if (what == QLatin1String("3 MiB"))
            shown = VokUnits::fileSize(3 * 1024 * 1024);
        else if (what == QLatin1String("1 MiB - 1 byte"))
            shown = VokUnits::fileSize(1024 * 1024 - 1);
        else
            shown = VokUnits::list({QStringLiteral("a"), QString(), QStringLiteral("b")});
        // Undone before the comparison, because a failing QCOMPARE returns at once and would leave
        // the locale set for later rows.
        QCoreApplication::removeTranslator(&translator);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, text);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
VOK_TEST_MAIN_CORE(TestTranslations)
#include "tst_translations.moc"
