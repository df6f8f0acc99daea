/*
 * Checks TovSkinItemModel against skin folders written to disk: the order of its rows, its answers
 * as an item model, the signals of a skin switch and what a switch leaves in the settings. init()
 * gives a test its own program folder and VokPref, makeSkins() fills the folder and has the model
 * scan it, and cleanup() takes it all down. The model is one shared instance, so the scan has to
 * follow the making of the folders, and spies are set up after the first selection when that
 * selection must not count.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>

#include "fwtest.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokpref.h"

// The list of installed skins and the switch between them.
class TestSkinCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsDefaultFirstAndNativeLast_data();
    void listsDefaultFirstAndNativeLast();
    void modelAnswersOnlyTheCheckState();
    void switchSignalsInOrderAndRemembersTheSkin();
    void unchangedNameDoesNothingAndNewOptionsRebuild();
    void failedBuildKeepsTheSettingsAndSendsNoChange();
    void reloadSelectsTheCurrentSkinAgain();

private:
    QString root() const { return m_program->path() + "/skin"; }
    // The default skin's base sheet is written even when dirs does not name "default", because a
    // skin of this root cannot be built without it. The scan comes last so that it finds the
    // finished folders.
    void makeSkins(const QStringList& dirs)
    {
        FwTest::writeFile(root() + "/default/common/skin.css", "/*<--\nname=Base\n-->*/\n");
        for (const QString& dir : dirs)
            QDir().mkpath(root() + "/" + dir);
        TovSkinItemModel::instance()->loadSkins(root());
    }
    // Reads the names back by row, so a comparison with the result checks the model's order as
    // well as its contents.
    QStringList listed() const
    {
        QStringList names;
        const TovSkinItemModel* model = TovSkinItemModel::instance();
        for (int i = 0; i < model->rowCount(); ++i)
            names << model->skinAt(i)->dirName();
        return names;
    }

    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
    QStringList m_events;
};

void TestSkinCatalogue::init()
{
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    m_pref->setValue(QStringLiteral("disable_css_cache"), true);
    m_events.clear();
}

void TestSkinCatalogue::cleanup()
{
    // The model instance outlives a test function; destroying it here keeps one test's skins and
    // current skin out of the next.
    TovSkinItemModel::destroyInstance();
    // The style sheet belongs to the application object and would otherwise carry over into the
    // next test.
    qApp->setStyleSheet(QString());
    FwTest::dropSettings(m_pref);
    delete m_program;
}

void TestSkinCatalogue::listsDefaultFirstAndNativeLast_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("app and com folders are no skins")
        << QStringList{"app_demo", "blue", "com_lib", "default", "native"}
        << QStringList{"default", "blue", "native"};
    // By name alone "aqua" would lead; both default variants have to stand before it.
    QTest::newRow("the later default variant comes first")
        << QStringList{"aqua", "default", "default3.0", "zinc"}
        << QStringList{"default3.0", "default", "aqua", "zinc"};
    // In plain character order "Beta" would precede "alpha", since 'B' is 66 and 'a' is 97.
    QTest::newRow("name order ignores case") << QStringList{"Beta", "alpha", "default"}
                                             << QStringList{"default", "alpha", "Beta"};
}

void TestSkinCatalogue::listsDefaultFirstAndNativeLast()
{
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, order);
    makeSkins(dirs);
    QCOMPARE(listed(), order);
}

void TestSkinCatalogue::modelAnswersOnlyTheCheckState()
{
    makeSkins({"default", "blue", "native"});
    TovSkinItemModel* model = TovSkinItemModel::instance();
    // The tester listens to the model from here on, so a breach of Qt's model rules during the
    // switch below fails the test too.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Loading alone selects nothing: the property is empty here and filled once a skin is chosen.
    QCOMPARE(model->skinProperty(QStringLiteral("skin.css")), QString());
    QVERIFY(model->setCurrentSkin(root() + "/blue"));
    // The rows are default 0, blue 1 and native 2, which makes 3 the first row out of range
    // further down.
    const QModelIndex blue = model->index(1, 0);
    QCOMPARE(model->data(blue, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->data(model->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model->data(blue, Qt::DisplayRole).isValid());
    // 49 is 1 + 16 + 32: selectable, user-checkable and enabled in Qt's item flags. The row is not
    // editable, which would add 2.
    QCOMPARE(int(model->flags(blue)), 49);
    QCOMPARE(int(model->flags(QModelIndex())), 0);
    QVERIFY(!model->index(3, 0).isValid());
    QVERIFY(!model->skinProperty(QStringLiteral("skin.css")).isEmpty());
}

void TestSkinCatalogue::switchSignalsInOrderAndRemembersTheSkin()
{
    makeSkins({"default", "blue"});
    TovSkinItemModel* model = TovSkinItemModel::instance();
    // Selected before the slots are connected, so the switch has an old skin to report and this
    // first choice leaves no events.
    QVERIFY(model->setCurrentSkin(root() + "/default"));
    TovSkin* base = model->skinAt(0);
    TovSkin* blue = model->skinAt(1);
    // Tells the skins apart by pointer; a null or unknown skin shows as "-" in the event list.
    auto name = [base, blue](TovSkin* skin) {
        return skin == base ? QStringLiteral("default") : skin == blue ? QStringLiteral("blue") : QStringLiteral("-");
    };
    connect(model, &TovSkinItemModel::skinChangeBefore, this,
            [&](TovSkin* o, TovSkin* n) { m_events << "before " + name(o) + ">" + name(n); });
    connect(model, &TovSkinItemModel::skinAboutToChange, this,
            [&](TovSkin* o) { m_events << "about " + name(o); });
    connect(model, &TovSkinItemModel::dataChanged, this,
            [&](const QModelIndex& index) { m_events << "data " + QString::number(index.row()); });
    // The setting is read inside the slot, so the event holds its value at the moment of the
    // signal: still "default" while the new skin is blue.
    connect(model, &TovSkinItemModel::skinChanged, this, [&](TovSkin* n) {
        m_events << "changed " + name(n) + " last_skin=" + m_pref->value("last_skin").toString();
    });
    connect(model, &TovSkinItemModel::skinChangeAfter, this,
            [&](TovSkin* o, TovSkin* n) { m_events << "after " + name(o) + ">" + name(n); });

    QVERIFY(model->setCurrentSkin(root() + "/blue?font_size_level=2"));
    // The skin is recorded before the change is announced; "last_skin" after it.
    QCOMPARE(m_events, QStringList({"before default>blue", "about default", "data 0", "data 1",
                                    "changed blue last_skin=default", "after default>blue"}));
    // The option after the question mark is in neither stored value: the settings get the bare
    // folder name and the plain path.
    QCOMPARE(m_pref->value("last_skin").toString(), QStringLiteral("blue"));
    QCOMPARE(m_pref->currentSkin(), root() + "/blue");
    QCOMPARE(model->currentSkin(), blue);

    // A role other than the check state only announces the attempt.
    m_events.clear();
    QVERIFY(!model->setData(model->index(0, 0), QVariant(), Qt::DisplayRole));
    QCOMPARE(m_events, QStringList({"before blue>default"}));
    QVERIFY(!model->setCurrentSkin(root() + "/nowhere"));
}

void TestSkinCatalogue::unchangedNameDoesNothingAndNewOptionsRebuild()
{
    makeSkins({"default"});
    TovSkinItemModel* model = TovSkinItemModel::instance();
    QVERIFY(model->setCurrentSkin(root() + "/default"));
    // Both spies start after the first selection, so the count of changes is 1 after the new
    // options and 2 after selectSkin().
    QSignalSpy changed(model, &TovSkinItemModel::skinChanged);
    QSignalSpy before(model, &TovSkinItemModel::skinChangeBefore);
    QVERIFY(!model->setCurrentSkin(root() + "/default"));
    QCOMPARE(before.count(), 0);
    // The options are part of the name that is compared, so the same folder with another font size
    // counts as a different skin.
    QVERIFY(model->setCurrentSkin(root() + "/default?font_size_level=4"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->currentSkin()->fontSizeLevel(), 4);
    // Choosing the current skin again through the model rebuilds it.
    QVERIFY(model->selectSkin(model->currentSkin()));
    QCOMPARE(changed.count(), 2);
}

void TestSkinCatalogue::failedBuildKeepsTheSettingsAndSendsNoChange()
{
    // Without the default skin's base no skin of this root can be built.
    QDir().mkpath(root() + "/lonely");
    // makeSkins() is avoided on purpose here, as it would write the base that has to be absent.
    TovSkinItemModel* model = TovSkinItemModel::instance();
    model->loadSkins(root());
    // A marker value: if the failed switch wrote the setting, it would no longer read "before".
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("before"));
    QSignalSpy changed(model, &TovSkinItemModel::skinChanged);
    QSignalSpy before(model, &TovSkinItemModel::skinChangeBefore);
    QSignalSpy after(model, &TovSkinItemModel::skinChangeAfter);
    QVERIFY(!model->setCurrentSkin(root() + "/lonely"));
    QCOMPARE(changed.count(), 0);
    // The attempt is announced and closed with one signal at either end; skinChanged is the one
    // left out.
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(m_pref->value("last_skin").toString(), QStringLiteral("before"));
    // The failed skin is the current one all the same, so a non-null currentSkin() is no proof of
    // a usable skin; isValid() tells.
    QCOMPARE(model->currentSkin(), model->skinAt(0));
    QVERIFY(!model->currentSkin()->isValid());
}

void TestSkinCatalogue::reloadSelectsTheCurrentSkinAgain()
{
    makeSkins({"default", "blue"});
    TovSkinItemModel* model = TovSkinItemModel::instance();
    QVERIFY(model->setCurrentSkin(root() + "/blue?font_size_level=5"));
    // Made after the selection, so the one change counted below comes from the reload.
    QSignalSpy changed(model, &TovSkinItemModel::skinChanged);
    model->loadSkins(root());
    // The old skins are gone; the current one is the new object of the same name.
    QVERIFY(model->currentSkin());
    QCOMPARE(model->currentSkin(), model->skinAt(1));
    // The reload has to carry over the whole name with its options, not just the folder.
    QCOMPARE(model->currentSkin()->name(), root() + "/blue?font_size_level=5");
    QCOMPARE(changed.count(), 1);
    QVERIFY(!model->skinProperty(QStringLiteral("skin.css")).isEmpty());
}

FW_TEST_MAIN(TestSkinCatalogue)
#include "tst_skincatalogue.moc"
