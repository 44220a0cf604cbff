#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the user's data and preferences folders at fresh temporary folders for one test, so
// that no test reads or writes the real home folder. Restores the environment afterwards.
class TempUserFolders {
public:
    TempUserFolders()
        : mOldData(qgetenv("XDG_DATA_HOME")), mOldConfig(qgetenv("XDG_CONFIG_HOME")),
          mHadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          mHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        QDir(mRoot.path()).mkpath(QStringLiteral("data"));
        QDir(mRoot.path()).mkpath(QStringLiteral("config"));
        qputenv("XDG_DATA_HOME", DataPath().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", ConfigPath().toLocal8Bit());
    }
    ~TempUserFolders() {
        Restore("XDG_DATA_HOME", mHadData, mOldData);
        Restore("XDG_CONFIG_HOME", mHadConfig, mOldConfig);
    }
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    QString DataPath() const { return mRoot.path() + QStringLiteral("/data"); }
    QString ConfigPath() const { return mRoot.path() + QStringLiteral("/config"); }
    // The game's own folder in the data folder.
    QString GamePath() const { return DataPath() + QStringLiteral("/Korvane"); }

    // Writes bytes to a path below the data folder, making the folders on the way.
    void WriteData(const QString& relative, const QByteArray& bytes) const {
        Write(DataPath() + u'/' + relative, bytes);
    }
    QByteArray ReadData(const QString& relative) const {
        QFile f(DataPath() + u'/' + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool DataExists(const QString& relative) const {
        return QFile::exists(DataPath() + u'/' + relative);
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

private:
    static void Restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir mRoot;
    QByteArray mOldData;
    QByteArray mOldConfig;
    bool mHadData;
    bool mHadConfig;
};
