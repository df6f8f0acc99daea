#pragma once

#include <QObject>
#include <QString>

// A library the program loads the first time something needs it (the web
// engine for a page, the sound library for a player), so that no start
// pays for it: looked for beside the program, then in a folder of Qt's
// library paths (QT_PLUGIN_PATH, where the tests find it), loaded once and
// kept for the rest of the run.
class VokPluginLibrary
{
public:
    // kind: what the library is, for its errors ("web engine").
    VokPluginLibrary(const char* fileName, const QString& kind);

    // The library's root object as Interface; null when the library cannot
    // be loaded or is no Interface (errorString()).
    template <typename Interface>
    Interface* object()
    {
        if (!m_tried) {
            m_tried = true;
            QObject* root = load();
            if (root && !qobject_cast<Interface*>(root))
                fail(QStringLiteral("the library is not a %1").arg(m_kind));
            else
                m_root = root;
        }
        return qobject_cast<Interface*>(m_root);
    }
    QString errorString() const { return m_error; }
    // Whether the library is loaded already (nothing is loaded by asking).
    bool isLoaded() const { return m_root != nullptr; }

private:
    QString path() const;
    QObject* load();
    void fail(const QString& error);

    const char* m_fileName;
    QString m_kind;
    bool m_tried = false;
    QObject* m_root = nullptr;
    QString m_error;
};
