// Gives a test program a settings store of its own. Test mode alone sends every
// test program to one shared store, so programs run in parallel by ctest would read
// each other's values; a fresh directory per process keeps them apart.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void Use_private_settings()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir directory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
}
