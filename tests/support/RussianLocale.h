#pragma once
// A Russian C locale for the tests that need one: the machine's own, or else one built by localedef
// into `dir`, with LOCPATH pointing there until the caller unsets it. False when neither can be had.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <clocale>
#include <string>

namespace testing_support {

inline bool haveRussianLocale(const QString& dir)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool installed = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    if (installed) return true;
    QDir().mkpath(dir);
    QProcess def;
    def.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                            dir + QStringLiteral("/ru_RU.UTF-8")});
    if (!def.waitForFinished(60000) || !QFile::exists(dir + QStringLiteral("/ru_RU.UTF-8/LC_NUMERIC"))) return false;
    qputenv("LOCPATH", dir.toLocal8Bit());
    return true;
}

} // namespace testing_support
