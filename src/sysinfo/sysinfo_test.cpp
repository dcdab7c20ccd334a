/*
 * Checks the pure text rules of the system information on fixed inputs, then gathers the record on
 * the machine running the tests. It checks that those figures are plausible and that the record
 * encodes to JSON with its keys in declared order.
 */
#include "sysinfo/sysinfo.hpp"

#include <gtest/gtest.h>

namespace tv::sysinfo {
namespace {

TEST(SysInfo, OsNameFromTheRegistry) {
  struct Case {
    std::optional<WindowsVersionKey> key;
    OsName want;
  };
  // The cases cover the rename from build 22000 on, builds below it, a missing DisplayVersion, a
  // build with trailing non-digits, an empty key and a key that could not be read.
  const Case cases[] = {
      {WindowsVersionKey{"Windows 10 Pro", "23H2", "22631", 4460},
       {"Windows 11 Pro", "23H2 (build 22631.4460)"}},
      {WindowsVersionKey{"Windows 10 Pro", "", "19045", 5011},
       {"Windows 10 Pro", "build 19045.5011"}},
      {WindowsVersionKey{"Windows 10 Enterprise", "21H2", "22000", 0},
       {"Windows 11 Enterprise", "21H2 (build 22000.0)"}},
      {WindowsVersionKey{"Windows 10 Home", "22H2", "19045", 3803},
       {"Windows 10 Home", "22H2 (build 19045.3803)"}},
      {WindowsVersionKey{"Windows Server 2022", "", "20348x", 1},
       {"Windows Server 2022", "build 20348x.1"}},
      {WindowsVersionKey{}, {"", "build .0"}},
      {std::nullopt, {"Windows", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(osName(c.key), c.want) << c.want.name;
}

TEST(SysInfo, TextRules) {
  EXPECT_EQ(collapseSpaces("  Intel(R)  Core(TM)   i7\t CPU \n"), "Intel(R) Core(TM) i7 CPU");
  EXPECT_EQ(collapseSpaces(" \t "), "");

  // The comment line is skipped, PRETTY_NAME beats NAME, and VERSION_ID loses its single quotes;
  // empty text falls back to "Linux".
  EXPECT_EQ(osRelease("# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=Debian\n"
                      "VERSION_ID='12'\nVERSION=\"12 (bookworm)\"\n"),
            (OsName{"Debian GNU/Linux 12 (bookworm)", "12"}));
  EXPECT_EQ(osRelease("NAME=Arch\nBUILD_ID=rolling\n"), (OsName{"Arch", "rolling"}));
  EXPECT_EQ(osRelease(""), (OsName{"Linux", ""}));

  EXPECT_EQ(diskKind("ext4"), "fixed");
  EXPECT_EQ(diskKind("vfat"), "removable");
  EXPECT_EQ(diskKind("nfs4"), "network");
  EXPECT_EQ(diskKind("cifs"), "network");
  EXPECT_EQ(diskKind("tmpfs"), "ram");
  EXPECT_EQ(diskKind("iso9660"), std::nullopt);  // an optical disc is not listed
  EXPECT_EQ(diskKind("proc"), std::nullopt);

  // The \040 in the mount point decodes to a blank; the empty line and the two-field "bad line"
  // are dropped.
  EXPECT_EQ(
      parseMounts("/dev/sda1 / ext4 rw,relatime 0 0\n"
                  "//srv/share /mnt/my\\040share cifs rw 0 0\n\nbad line\n"),
      (std::vector<Mount>{{"/dev/sda1", "/", "ext4"}, {"//srv/share", "/mnt/my share", "cifs"}}));
}

TEST(SysInfo, GatheredOnThisMachine) {
  // Runs the host's own Get, so the arch check expects an x86-64 build. The version passed in must
  // come back unchanged on both platforms, because a non-empty version is used as given.
  const Info info = Get("2.44.0");
  EXPECT_EQ(info.arch, "amd64");
  EXPECT_GT(info.cores, 0);
  EXPECT_GT(info.memTotal, 0u);
  EXPECT_GT(info.memFree, 0u);
  EXPECT_LE(info.memFree, info.memTotal);
  EXPECT_GT(info.processMem, 0u);
  EXPECT_GT(info.uptimeSec, 0);
  EXPECT_FALSE(info.os.empty());
  EXPECT_FALSE(info.host.empty());
  EXPECT_EQ(info.webView2, "2.44.0");
  EXPECT_TRUE(info.runtimeVersion.starts_with("gcc "));
  ASSERT_FALSE(info.disks.empty());
  for (const auto& d : info.disks) {
    EXPECT_GT(d.total, 0u) << d.path;
    EXPECT_LE(d.free, d.total) << d.path;
  }
  // The encoder follows jsonFields, so the keys must come out in the order that tuple lists them.
  const auto keys = json::encode(info).as_object();
  std::vector<std::string> names;
  for (const auto& kv : keys)
    names.emplace_back(kv.key());
  EXPECT_EQ(names, (std::vector<std::string>{"os", "osVersion", "arch", "host", "user", "cpu",
                                             "cores", "uptimeSec", "memTotal", "memFree", "disks",
                                             "runtimeVersion", "webView2", "processMem"}));
}

}  // namespace
}  // namespace tv::sysinfo
