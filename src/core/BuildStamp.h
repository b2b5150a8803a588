#pragma once
// The build stamp: when this program was compiled, as two integers.
//   BuildDate  YYYYMMDD                e.g. 20240327
//   BuildTime  seconds since midnight  e.g. 22*3600 + 13*60 + 48
#include <QString>

namespace app {

struct BuildStamp {
    int date = 0;
    int time = 0;
};

// From the compiler's texts: date "Mar 27 2024" (a blank in place of a first day digit,
// "Mar  7 2024"), time "22:13:48".
BuildStamp buildStampFrom(const QString& compileDate, const QString& compileTime);

// This build's stamp.
BuildStamp currentBuildStamp();

const char* compileDate();
const char* compileTime();

} // namespace app
