#pragma once

// What every benchmark does the same way: the session on the benchmark database and the median.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Milliseconds since `t` started.
inline double ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opens the host-style session "host" on $PCP_BENCH_DB; false (with a line on stderr) when it cannot.
inline bool openSession(QSqlDatabase *session) {
    const QString name = qEnvironmentVariable("PCP_BENCH_DB", QStringLiteral("pcp_bench"));
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    c.setDatabaseName(name);
    if (!c.open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(name), qPrintable(c.lastError().text()));
        return false;
    }
    *session = c;
    return true;
}

} // namespace bench
