// What the remote side stores when storing goes wrong: a full disk at any
// file answers "0" and leaves state, versions and audit whole (in-process
// through the writer's fault seam, and as its own process on a full tmpfs)
// and spends a version id that is never handed out again; a state folder
// holding a link, a stranger's file or a state file it cannot read stops the
// start (as a bad --keep-versions-days does), and a link planted while running is never written
// through; an operator's flood of updates neither erases nor hides another's record.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "jex/durable_file.h"
#include "remote/audit/settings_history.h"
#include "remote/server_manager.h"
#include "remote/store/server_store.h"
#include "remote_client.h"
#include "remote_fixture.h"
#include "support/temp_host.h"

namespace {

using jex::fs::WriteStep;
using jextest::filesBelow;
using jextest::superAdmin;

QString updateText(const QString& name) {
    return jextest::updateRequest(jextest::restatingBody(name));
}

// A small tmpfs below the test's folder, unmounted afterwards. Mounting needs
// root (as in CI); elsewhere the writer's fault seam above stands in.
struct SmallFileSystem {
    QString path;
    bool mounted = false;
    int error = 0;
    explicit SmallFileSystem(const QString& at, const char* options = "size=256k,mode=0700")
        : path(at) {
        QDir().mkpath(path);
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) == 0;
        error = mounted ? 0 : errno;
    }
    ~SmallFileSystem() {
        if (mounted) ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

// The remote side in-process on a state folder, reopened as a restart would.
struct Remote {
    jextest::TempHost host;
    QString state = host.path(QStringLiteral("state"));
    std::unique_ptr<SmallFileSystem> memory;  // where syncing costs nothing
    jexremote::AuditLimits limits;
    std::unique_ptr<jexremote::ServerStore> store;
    std::unique_ptr<jexremote::SettingsHistory> history;
    std::unique_ptr<jexremote::ServerManager> manager;

    explicit Remote(jexremote::AuditLimits auditLimits = {}, bool inMemory = false)
        : limits(auditLimits) {
        if (inMemory) memory = std::make_unique<SmallFileSystem>(state, "size=64m,mode=0700");
        host.write(QStringLiteral("state/server-0.ini"), jextest::stateText());
        reopen();
    }
    ~Remote() { jex::fs::setWriteFaultHook({}); }
    void reopen() {
        manager.reset();
        history.reset();
        store = std::make_unique<jexremote::ServerStore>(state);
        history = std::make_unique<jexremote::SettingsHistory>(*store, state, limits);
        manager = std::make_unique<jexremote::ServerManager>(*store, *history);
        QString error;
        EXPECT_TRUE(store->open(&error) && history->open(&error)) << error.toStdString();
    }
    QString update(const QString& name, const jexlink::Welcome& who = superAdmin()) {
        return manager->answer(updateText(name), who);
    }
};

struct FullDiskCase {
    const char* name;
    const char* fileEnd;  // the file whose write fails with ENOSPC
    WriteStep step;
    bool revert;          // a revert instead of an update
    bool undoneRecorded;  // the record was on disk before the failure: "undone" follows
    qint64 laterVersion;  // the id of the next stored update: never one a record named
};

class FullDiskCases : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskCases, AnswersZeroAndKeepsEveryFileWhole) {
    const FullDiskCase& c = GetParam();
    Remote remote;
    ASSERT_EQ(remote.update(QStringLiteral("First")), "1");
    const auto before = filesBelow(remote.state);
    const auto settings = *remote.store->settings(0);
    const QJsonArray records = remote.manager->history(0).records;
    const QByteArray audit = remote.host.read(QStringLiteral("state/audit.jsonl"));

    const QString fileEnd = QString::fromLatin1(c.fileEnd);
    jex::fs::setWriteFaultHook([&](const QString& path, WriteStep step) {
        return path.endsWith(fileEnd) && step == c.step ? ENOSPC : 0;
    });
    if (c.revert) {
        const auto outcome = remote.manager->revert(0, 1, superAdmin()).answer;
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("not stored: cannot ")));
        EXPECT_TRUE(outcome.reason.endsWith(QStringLiteral(": No space left on device")))
            << outcome.reason.toStdString();
    } else {
        EXPECT_EQ(remote.update(QStringLiteral("Lost")), "0");
    }
    EXPECT_EQ(*remote.store->settings(0), settings);
    EXPECT_EQ(remote.manager->history(0).records, records);

    auto after = filesBelow(remote.state);
    const QByteArray auditAfter = after.take(QStringLiteral("audit.jsonl"));
    auto expected = before;
    expected.remove(QStringLiteral("audit.jsonl"));
    EXPECT_EQ(after, expected) << "state file and versions untouched, nothing left behind";
    if (c.undoneRecorded) {
        const QList<QByteArray> added = auditAfter.mid(audit.size()).split('\n');
        ASSERT_EQ(added.size(), 3);  // the record, the undone record, ""
        EXPECT_TRUE(added[0].contains("\"Lost\"") || added[0].contains("\"revertOf\":1"));
        EXPECT_TRUE(added[1].contains("\"undone\":true"));
    } else {
        EXPECT_EQ(auditAfter, audit);
    }

    // A restart serves the same settings and history; the next update is stored.
    jex::fs::setWriteFaultHook({});
    remote.reopen();
    EXPECT_EQ(*remote.store->settings(0), settings);
    EXPECT_EQ(remote.manager->history(0).records, records);
    EXPECT_EQ(remote.update(QStringLiteral("Later")), "1");
    const jexlink::History history = remote.manager->history(0);
    ASSERT_FALSE(history.records.isEmpty());
    EXPECT_EQ(history.records.first()["changes"][0]["new"], "Later") << "shown in the history";
    EXPECT_EQ(history.records.first()["version"], c.laterVersion);
    EXPECT_EQ(history.versions.first()["version"], c.laterVersion);
}

// clang-format off
const FullDiskCase kFullDiskCases[] = {
    // "First" is version 2; a failure whose record was written spends version 3.
    {"StagedVersion", ".pending.json", WriteStep::Write, false, false, 3},
    {"StagedVersionSync", ".pending.json", WriteStep::Sync, false, false, 3},
    {"AuditRecord", "audit.jsonl", WriteStep::Write, false, false, 3},
    {"AuditRecordSync", "audit.jsonl", WriteStep::Sync, false, false, 3},
    {"StateFile", "server-0.ini", WriteStep::Write, false, true, 4},
    {"StateFileRename", "server-0.ini", WriteStep::Rename, false, true, 4},
    {"StateFolderSync", "server-0.ini", WriteStep::SyncFolder, false, true, 4},
    {"RevertStateFile", "server-0.ini", WriteStep::Write, true, true, 4},
    {"RevertAuditRecord", "audit.jsonl", WriteStep::Write, true, false, 3},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, FullDiskCases, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteStorage, FloodOfOneOperatorNeitherErasesNorHidesAnother) {
    // Small audit files, so that the flood is archived many times over; on a
    // tmpfs when one can be mounted, as 5 000 updates synced to a disk take minutes.
    Remote remote({64 * 1024, 365}, true);
    ASSERT_EQ(remote.update(QStringLiteral("By Lee"), jextest::withoutMaxPlayers()), "1");
    for (int n = 1; n <= 5000; ++n)
        ASSERT_EQ(remote.update(QStringLiteral("Flood %1").arg(n)), "1") << n;

    for (int run = 0; run < 2; ++run) {  // as stored, then after a restart
        const QJsonArray records = remote.manager->history(0).records;
        ASSERT_EQ(records.size(), 200);
        EXPECT_EQ(records.first()["changes"][0]["new"], "Flood 5000");
        EXPECT_EQ(records[198]["changes"][0]["new"], "Flood 4802");
        EXPECT_EQ(records.last()["operator"], "lee");
        EXPECT_EQ(records.last()["changes"][0]["new"], "By Lee");
        remote.reopen();
    }
    EXPECT_EQ(remote.history->audit().records().size(), 5001) << "no record dropped";
    const QStringList archives =
        QDir(remote.state).entryList({QStringLiteral("audit-*.jsonl.gz")}, QDir::Files);
    EXPECT_GE(archives.size(), 10);
    EXPECT_TRUE(archives.first().startsWith(QStringLiteral("audit-000001-")));
}

struct PlantedLinkCase {
    const char* name;
    const char* folder;  // replaced by a link to a folder outside, after the first update
};

class PlantedLinkCases : public ::testing::TestWithParam<PlantedLinkCase> {};

// The versions hold passwords: a link planted while the service runs must
// not carry them out of the state folder.
TEST_P(PlantedLinkCases, UpdateRefusedAndNothingWrittenOutside) {
    Remote remote;
    ASSERT_EQ(remote.update(QStringLiteral("First")), "1");
    const auto settings = *remote.store->settings(0);
    const QString planted = remote.state + u'/' + QString::fromLatin1(GetParam().folder);
    const QString outside = remote.host.path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir(planted).removeRecursively() && QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, planted));

    EXPECT_EQ(remote.update(QStringLiteral("Leaked")), "0");
    EXPECT_EQ(*remote.store->settings(0), settings);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// clang-format off
const PlantedLinkCase kPlantedLinkCases[] = {
    {"ServersVersionsFolder", "versions/server-0"},
    {"VersionsFolder", "versions"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Running, PlantedLinkCases, ::testing::ValuesIn(kPlantedLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteStorage, LeftoversOfAStopAreRemovedAtStart) {
    jextest::TempHost host;
    host.write(QStringLiteral("state/server-0.ini"), jextest::stateText());
    for (const char* left : {"server-0.ini.partial-ab12cd", "server-0.ini.Ab12Cd",
                             "versions/server-0/3.pending.json.Xy12Ab", "tokens.Qw12Er"})
        host.write(QStringLiteral("state/") + left, "Password=secret");
    host.write(QStringLiteral("state/notes.txt"), "mine");
    jexremote::ServerStore store(host.path(QStringLiteral("state")));
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    QStringList left = filesBelow(host.path(QStringLiteral("state"))).keys();
    EXPECT_EQ(left, (QStringList{"notes.txt", "server-0.ini"}));
}

// jexremote on a state folder, the team's token file below `host`.
QStringList folders(const QString& state, const jextest::TempHost& host) {
    return {QStringLiteral("--state-dir"), state, QStringLiteral("--token-file"),
            jextest::writeTokenFile(host)};
}

struct FolderCase {
    const char* name;
    void (*prepare)(const jextest::TempHost&);
    QStringList options;
    const char* refusal;  // STATE and HOST stand for the folders; "" when it starts
    int exitCode = 1;
};

class FolderCases : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderCases, StartsOnlyOnFoldersAndOptionsItCanTrust) {
    jextest::TempHost host;
    host.write(QStringLiteral("state/server-0.ini"), jextest::stateText());
    host.write(QStringLiteral("outside/server.ini"), jextest::stateText());
    GetParam().prepare(host);
    jextest::RemoteProgram remote;
    QStringList options = folders(host.path(QStringLiteral("state")), host);
    for (const QString& option : GetParam().options)
        options << QString(option).replace(QStringLiteral("HOST"), host.root());
    ASSERT_EQ(remote.start(options), !*GetParam().refusal);
    if (!*GetParam().refusal) return;
    EXPECT_TRUE(remote.process.state() == QProcess::NotRunning ||
                remote.process.waitForFinished(jextest::kRemoteWaitMs));
    EXPECT_EQ(remote.process.exitCode(), GetParam().exitCode);
    const QString expected =
        "jexremote: " + QString::fromUtf8(GetParam().refusal)
                            .replace(QStringLiteral("STATE"), host.path(QStringLiteral("state")))
                            .replace(QStringLiteral("HOST"), host.root());
    EXPECT_TRUE(remote.stop().contains(expected)) << expected.toStdString();
    EXPECT_EQ(host.read(QStringLiteral("outside/server.ini")), jextest::stateText());
}

void linkTo(const jextest::TempHost& host, const char* target, const char* link) {
    ASSERT_TRUE(
        QFile::link(host.path(QString::fromLatin1(target)), host.path(QString::fromLatin1(link))));
}

// clang-format off
const FolderCase kFolderCases[] = {
    {"SymlinkedStateFile", [](const auto& h) { linkTo(h, "outside/server.ini", "state/server-1.ini"); },
     {}, "STATE/server-1.ini: a symbolic link in the state folder"},
    {"SymlinkedAuditFile", [](const auto& h) { linkTo(h, "outside/server.ini", "state/audit.jsonl"); },
     {}, "STATE/audit.jsonl: a symbolic link in the state folder"},
    {"SymlinkedVersionsFolder", [](const auto& h) {
         ASSERT_TRUE(QDir().mkpath(h.path("state/versions")));
         linkTo(h, "outside", "state/versions/server-0"); },
     {}, "STATE/versions/server-0: a symbolic link in the state folder"},
    {"PipeAsAuditFile", [](const auto& h) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(h.path("state/audit.jsonl")).constData(), 0600), 0); },
     {}, "STATE/audit.jsonl: not a regular file"},
    {"KeyReadableByOthers", [](const auto& h) {
         h.write("key.pem", "-----BEGIN PRIVATE KEY-----\n");
         ::chmod(QFile::encodeName(h.path("key.pem")).constData(), 0644); },
     {"--cert", "HOST/key.pem", "--key", "HOST/key.pem"},
     "the key HOST/key.pem may be read or changed by others (mode 0644)"},
    {"PlayersNotANumber", [](const auto& h) { h.write("state/server-0.ini", jextest::stateText().replace("Players=31", "Players=abc")); },
     {}, "STATE/server-0.ini:6: setting Players: not a whole number"},
    {"KeepVersionsZeroDaysKeepsTheLastTwentyOnly", [](const auto&) {}, {"--keep-versions-days", "0"}, ""},
    {"KeepVersionsNegative", [](const auto&) {}, {"--keep-versions-days", "-1"},
     "bad --keep-versions-days: give 0 to 36500 days", 2},
    {"KeepVersionsNotANumber", [](const auto&) {}, {"--keep-versions-days", "week"},
     "bad --keep-versions-days: give 0 to 36500 days", 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Folders, FolderCases, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fills the file system with `filler`, then frees `pages` pages of it.
void fillLeaving(const QString& filler, int pages) {
    QFile file(filler);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray page(4096, 'f');
    while (file.write(page) == page.size() && file.flush()) {
    }
    file.close();
    const qint64 full = QFileInfo(filler).size() / 4096 * 4096;
    ASSERT_TRUE(QFile::resize(filler, full - 4096 * pages));
}

struct DiskCase {
    const char* name;
    QByteArray audit;           // the audit file before the start
    int freePages;              // left when the update comes
    int recordsAdded;           // 2: the record and its "undone" record
    bool changedBefore = true;  // version 1 written; else the state file stands for it
};

class TmpfsCases : public ::testing::TestWithParam<DiskCase> {};

TEST_P(TmpfsCases, FullFileSystemAnswersZeroAndTheServiceStartsAgain) {
    jextest::TempHost host;
    SmallFileSystem disk(host.path(QStringLiteral("disk")));
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.error);
    }
    const QString state = disk.path + QStringLiteral("/state");
    host.write(QStringLiteral("disk/state/server-0.ini"), jextest::stateText());
    host.write(QStringLiteral("disk/state/audit.jsonl"), GetParam().audit);
    if (GetParam().changedBefore)
        host.write(QStringLiteral("disk/state/versions/server-0/1.json"),
                   QJsonDocument(QJsonObject{{"version", 1},
                                             {"time", "2024-05-01T12:00:00.000Z"},
                                             {"operator", "(state file)"},
                                             {"state", QString::fromUtf8(jextest::stateText())}})
                       .toJson());
    jextest::RemoteProgram remote;
    ASSERT_TRUE(remote.start(folders(state, host)));
    jextest::Client client;
    ASSERT_TRUE(client.welcomed(remote.url, jextest::kRootToken));
    const auto before = filesBelow(state);
    fillLeaving(disk.path + QStringLiteral("/filler"), GetParam().freePages);

    EXPECT_EQ(client.ask(updateText(QStringLiteral("Lost"))), "0");
    auto after = filesBelow(state);
    QByteArray audit = after.take(QStringLiteral("audit.jsonl"));
    auto expected = before;
    expected.remove(QStringLiteral("audit.jsonl"));
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(audit.startsWith(GetParam().audit));
    EXPECT_EQ(audit.mid(GetParam().audit.size()).count('\n'), GetParam().recordsAdded);

    ASSERT_TRUE(QFile::remove(disk.path + QStringLiteral("/filler")));
    EXPECT_EQ(client.ask(updateText(QStringLiteral("Stored"))), "1");
    const QString log = remote.stop();
    EXPECT_TRUE(log.contains(QStringLiteral("No space left on device"))) << log.toStdString();

    jextest::RemoteProgram again;
    ASSERT_TRUE(again.start(folders(state, host))) << again.stop().toStdString();
    jextest::Client next;
    ASSERT_TRUE(next.welcomed(again.url, jextest::kRootToken));
    EXPECT_TRUE(jextest::serves(next, QStringLiteral("Stored")));
}

// A line of exactly one page: the next record needs a page of its own.
QByteArray pageOfPadding() {
    return "{\"pad\":\"" + QByteArray(4096 - 11, 'x') + "\"}\n";
}

// clang-format off
const DiskCase kDiskCases[] = {
    {"NoRoomForTheVersion", "{\"pad\":\"\"}\n", 0, 0},
    {"NoRoomForTheFirstVersion", "{\"pad\":\"\"}\n", 0, 0, false},
    {"NoRoomForTheAuditRecord", pageOfPadding(), 1, 0},
    {"NoRoomForTheStateFile", "{\"pad\":\"\"}\n", 1, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tmpfs, TmpfsCases, ::testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
