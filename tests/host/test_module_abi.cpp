// The module as the host uses it: loaded from its file and driven through its entry points.
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using DBSyncFn = void (*)(void *, const char *, void *);
using OpenFn = void (*)(void *, bool);
using ExitFn = int (*)();

struct Module {
    // Loads the built module from the path set at build time. If loading fails, the three pointers
    // stay null, and SetUp's assertion stops every fixture test before they are called.
    QLibrary lib{QStringLiteral(PCP_MODULE_PATH)};
    DBSyncFn dbSync = nullptr;
    OpenFn open = nullptr;
    ExitFn exit = nullptr;
    Module() {
        if (!lib.load())
            return;
        dbSync = reinterpret_cast<DBSyncFn>(lib.resolve("DBSync"));
        open = reinterpret_cast<OpenFn>(lib.resolve("Ex_F_ProgramacaoOrdemProducao"));
        exit = reinterpret_cast<ExitFn>(lib.resolve("LibExit"));
    }
};

// A function-local static is built on first use, so the library is loaded once and stays loaded
// across all tests.
Module &module() {
    static Module m; // loaded once, as a host keeps it
    return m;
}

struct Seen {
    QString title, text;
};

class ModuleAbi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module().lib.isLoaded()) << module().lib.errorString().toStdString();
        database = std::make_unique<TestDatabase>();
        // Every fixture test starts with the module synchronised to the "host" connection, and
        // TearDown's exit call ends that state.
        module().dbSync(nullptr, "host", nullptr);
    }
    void TearDown() override {
        module().exit();
        database.reset();
    }

    // Sets the server's wall clock `hours` ahead of the workstation's.
    void shiftServerClock(int hours) {
        // The offset is in minutes: the workstation's UTC offset plus the shift. For example, at
        // UTC-3 with hours 4 it is -180 + 240 = 60, which is sent as '+01:00'.
        const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + hours * 60;
        const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
        database->exec(QStringLiteral("set time zone interval '%1%2:%3' hour to minute")
                           .arg(sign)
                           .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
                           .arg(qAbs(offset) % 60, 2, 10, QChar(u'0')));
    }

    // Opens the window modally and returns the title and text of what showed up.
    Seen openModal() {
        Seen seen;
        QTimer timer;
        // open(…, true) blocks in the modal's own event loop. The timer fires inside that loop,
        // records the first modal widget and closes it, which lets open return.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            seen.title = w->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(w))
                seen.text = box->text();
            timer.stop();
            w->close();
        });
        timer.start(20);
        module().open(nullptr, true);
        return seen;
    }

    std::unique_ptr<TestDatabase> database;
};

} // namespace

TEST(ModuleExports, ExactlyTheThreeEntryPoints) {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(PCP_MODULE_PATH)});
    // Lines with three fields whose type is T or t are functions in the text section. Sorting
    // makes the comparison independent of nm's output order.
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList functions;
    for (const QString &line :
         QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[1].compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0)
            functions << parts[2];
    }
    functions.sort();
    EXPECT_EQ(functions,
              (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_ProgramacaoOrdemProducao"),
                           QStringLiteral("LibExit")}));
}

TEST_F(ModuleAbi, HostSessionOutlivesLibExitCalledTwice) {
    module().exit();
    // Two exit calls in a row must leave the host's own session open and usable.
    module().exit();
    ASSERT_TRUE(database->session().isOpen());
    EXPECT_EQ(database->scalar("select 41 + 1").toInt(), 42);
    // And the module synchronises again afterwards.
    module().dbSync(nullptr, "host", nullptr);
    EXPECT_EQ(openModal().title, QStringLiteral("Programação de Produção"));
}

TEST_F(ModuleAbi, ModalOpeningChecksTheServerClock) {
    const QString warning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
    struct Case {
        int hours;
        bool window;
    } cases[] = {{0, true}, {2, true}, {-2, true}, {4, false}, {-4, false}};
    for (const Case &c : cases) {
        shiftServerClock(c.hours);
        const Seen seen = openModal();
        if (c.window) {
            EXPECT_EQ(seen.title, QStringLiteral("Programação de Produção")) << c.hours;
            EXPECT_TRUE(seen.text.isEmpty()) << c.hours;
        } else {
            EXPECT_EQ(seen.text, warning) << c.hours;
        }
    }
}

TEST_F(ModuleAbi, ModelessOpeningNeverChecksTheClock) {
    // Even at a 4-hour shift the modeless window opens, and nothing modal appears.
    shiftServerClock(4);
    module().open(nullptr, false);
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Programação de Produção"))
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window->close(); // frees itself
    // Runs the pending deferred deletions now, so the closed window is gone before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ModuleAbi, UnknownConnectionIsReportedNotCrashed) {
    Seen seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                seen.text = box->text();
            timer.stop();
            w->close();
        }
    });
    timer.start(20);
    // An unknown connection name produces a message box whose text contains the name.
    module().dbSync(nullptr, "nao_existe", nullptr);
    EXPECT_TRUE(seen.text.contains(QStringLiteral("nao_existe"))) << seen.text.toStdString();
}

namespace {

QWidget *schedulingWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Programação de Produção"))
            return w;
    return nullptr;
}

// Records the text of every message box the module shows, closing each.
struct MessageWatch {
    // The timer polls every 10 ms while the module runs its own event loops, and each message box
    // is closed once its text is stored.
    QStringList texts;
    QTimer timer;
    MessageWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->close();
            }
        });
        timer.start(10);
    }
};

TEST_F(ModuleAbi, LibExitClosesTheWindowsItLeftOpen) {
    module().open(nullptr, false);
    // QPointer becomes null when the widget is destroyed, which shows that exit deleted the window
    // rather than just hiding it.
    QPointer<QWidget> window = schedulingWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(module().exit(), 0);
    EXPECT_TRUE(window.isNull()) << "a window left open would use the freed session";
    EXPECT_EQ(schedulingWindow(), nullptr);
    QCoreApplication::processEvents();
    // The module comes back for the next host call.
    module().dbSync(nullptr, "host", nullptr);
    module().open(nullptr, false);
    window = schedulingWindow();
    ASSERT_TRUE(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ModuleAbi, WithoutTheHostsSessionEveryActionSaysSoAndNoSessionIsOpened) {
    // Registers a connection that is never opened, as the second case beside a name that does not
    // exist at all.
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("nunca_aberta"));
    for (const char *name : {"nao_existe", "nunca_aberta"}) {
        SCOPED_TRACE(name);
        MessageWatch watch;
        module().dbSync(nullptr, name, nullptr);
        module().open(nullptr, false);
        module().open(nullptr, true);
        EXPECT_EQ(schedulingWindow(), nullptr);
        // Three boxes per name: dbSync's report, which names the connection, then one per open
        // call saying there is no connection.
        ASSERT_EQ(watch.texts.size(), 3) << watch.texts.join(" | ").toStdString();
        EXPECT_TRUE(watch.texts[0].contains(QString::fromLatin1(name)));
        for (int i = 1; i < 3; ++i)
            EXPECT_TRUE(watch.texts[i].startsWith(QStringLiteral("Sem conexão com o banco de dados")))
                << watch.texts[i].toStdString();
    }
    // Removes the registration so that later tests do not see the unopened connection.
    QSqlDatabase::removeDatabase(QStringLiteral("nunca_aberta"));
}

} // namespace
