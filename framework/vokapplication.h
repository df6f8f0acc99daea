#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class QTranslator;
class VokPref;

// The program's application class: it carries the top-level window and the
// settings object for framework code that does not know the program's own
// classes, and installs the interface translations.
class VokApplication : public QApplication
{
    Q_OBJECT
public:
    VokApplication(int& argc, char** argv);
    ~VokApplication() override;

    static VokApplication* instance();

    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }
    void setSettings(VokPref* settings);
    VokPref* settings() const { return m_settings; }

    // Installs Qt's own translation for the language, then every
    // "<name>_<language>.qm" of the directory, sorted by name. Returns how
    // many of the directory's translators were installed.
    int installTranslators(const QString& languageDir, const QString& language);
    // The translation files installTranslators takes, in install order: the
    // whole text after the first "_" of the base name must equal the language.
    static QStringList translationFiles(const QString& languageDir, const QString& language);
    // Qt's own texts (standard buttons, the menus of text fields, file
    // dialogs) in language, from Qt's translations folder; null when Qt has
    // none for it. The caller installs it and owns it.
    static QTranslator* loadQtTranslator(const QString& language, QObject* parent);

private:
    QPointer<QWidget> m_mainWindow;
    VokPref* m_settings = nullptr;
};
