#pragma once
// The benchmarks' own arguments come before Google Benchmark's flags:
//   <program> "<ODBC-style connection string>" [WHEN] [--benchmark_...]
// WHEN is a month (YYYY-MM) or a day (YYYY-MM-DD), as the program's usage says.
#include <QDate>
#include <QString>
#include <cstdio>

// Takes the connection string and the optional WHEN out of argc/argv, leaving the program's name
// and the flags for benchmark::Initialize; false, with the usage printed, without a connection string.
inline bool takeBenchArgs(int& argc, char**& argv, const char* when, QString& odbc, QString& whenText)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [%s]\n", argv[0], when);
        return false;
    }
    odbc = QString::fromLocal8Bit(argv[1]);
    int skip = 1;
    if (argc > 2 && argv[2][0] != '-') {
        whenText = QString::fromLatin1(argv[2]);
        skip = 2;
    }
    for (int i = 0; i < skip; ++i) argv[i + 1] = argv[0];
    argc -= skip;
    argv += skip;
    return true;
}

// "YYYY-MM" as the month's first day; invalid when empty or no month.
inline QDate monthArg(const QString& text) { return QDate::fromString(text + QStringLiteral("-01"), Qt::ISODate); }
