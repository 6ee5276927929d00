#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

#include "kit/Profile.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// Builds a profile the way the layout describes it, byte by byte, without our writer.
class IniBuilder {
 public:
  IniBuilder() { m_bytes.assign(20, '\0'); }
  std::size_t Here() const { return m_bytes.size(); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes += char(v >> (8 * i));
  }
  void U16(std::uint16_t v) {
    m_bytes += char(v);
    m_bytes += char(v >> 8);
  }
  void Raw(const std::string& s) { m_bytes += s; }
  void Patch(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = char(v >> (8 * i));
  }
  std::string Finish() {
    Patch(0, 0xFFFFFFFF);
    Patch(8, std::uint32_t(m_bytes.size()));
    return m_bytes;
  }

 private:
  std::string m_bytes;
};

// Two applications; names and values stored after all records, as other writers lay them out.
std::string HandBuiltTcpIni() {
  IniBuilder b;
  // application CONNECTION at 20, application lan0 at 40, keys at 60, 84, 108, names/values at 132+
  b.Patch(4, 20);
  const std::size_t app1 = 20, app2 = 40, key1 = 60, key2 = 84, key3 = 108, data = 132;
  std::string text;
  auto place = [&](const std::string& s) {
    std::size_t at = data + text.size();
    text += s;
    return std::uint32_t(at);
  };
  std::uint32_t nConnection = place(std::string("CONNECTION") + '\0');
  std::uint32_t nLan = place(std::string("lan0") + '\0');
  std::uint32_t nCurrent = place(std::string("CURRENT_CONNECTION") + '\0');
  std::uint32_t vCurrent = place(std::string("lan0") + '\0');
  std::uint32_t nPop = place(std::string("POPSRVR") + '\0');
  std::uint32_t vPop = place(std::string("pop.example.net") + '\0');
  std::uint32_t nId = place(std::string("POP_ID") + '\0');
  std::uint32_t vId = place(std::string("jdoe") + '\0');

  auto app = [&](std::uint32_t next, std::uint32_t firstKey, std::uint32_t name, std::uint16_t len) {
    b.U32(next), b.U32(firstKey), b.U32(0), b.U16(len), b.U16(len), b.U32(name);
  };
  auto key = [&](std::uint32_t next, std::uint32_t name, std::uint16_t nlen, std::uint32_t value, std::uint16_t vlen) {
    b.U32(next), b.U32(0), b.U16(nlen), b.U16(nlen), b.U32(name), b.U16(vlen), b.U16(vlen), b.U32(value);
  };
  EXPECT_EQ(b.Here(), app1);
  app(app2, key1, nConnection, 11);
  EXPECT_EQ(b.Here(), app2);
  app(0, key2, nLan, 5);
  EXPECT_EQ(b.Here(), key1);
  key(0, nCurrent, 19, vCurrent, 5);
  EXPECT_EQ(b.Here(), key2);
  key(key3, nPop, 8, vPop, 16);
  EXPECT_EQ(b.Here(), key3);
  key(0, nId, 7, vId, 5);
  EXPECT_EQ(b.Here(), data);
  b.Raw(text);
  return b.Finish();
}

// One application whose 2,000 keys all point at the same 60,000-byte value: 40 times the file's
// own size if each key copied it.
std::string SharedValueIni() {
  IniBuilder b;
  b.Patch(4, 20);
  constexpr std::uint32_t kKeys = 2000, firstKey = 40, names = firstKey + kKeys * 24;
  constexpr std::uint32_t value = names + 2;
  b.U32(0), b.U32(firstKey), b.U32(0), b.U16(2), b.U16(2), b.U32(names);
  for (std::uint32_t i = 0; i < kKeys; ++i) {
    const std::uint32_t next = i + 1 < kKeys ? firstKey + (i + 1) * 24 : 0;
    b.U32(next), b.U32(0), b.U16(2), b.U16(2), b.U32(names), b.U16(60000), b.U16(60000), b.U32(value);
  }
  b.Raw(std::string("A") + '\0');
  b.Raw(std::string(60000, 'v'));
  return b.Finish();
}

TEST(Profile, ReadsAHandBuiltFile) {
  auto apps = kit::Profile::Parse(HandBuiltTcpIni());
  ASSERT_TRUE(apps);
  ASSERT_EQ(apps->size(), 2u);
  TempDir dir;
  dir.Write("tcpos2.ini", HandBuiltTcpIni());
  kit::Profile ini(dir / "tcpos2.ini");
  EXPECT_FALSE(ini.Damaged());
  EXPECT_EQ(ini.QueryString("CONNECTION", "CURRENT_CONNECTION", 82), "lan0");
  EXPECT_EQ(ini.QueryString("lan0", "POPSRVR", 82), "pop.example.net");
  EXPECT_EQ(ini.QueryString("lan0", "POPSRVR", 4), "pop");
  EXPECT_EQ(ini.QuerySize("lan0", "POP_ID"), 5u);
  EXPECT_EQ(ini.QueryString("lan0", "HOSTNAME", 80), "");
  EXPECT_FALSE(ini.Read("lan0", "HOSTNAME"));
}

TEST(Profile, WritesReadBackAndSurviveReopening) {
  TempDir dir;
  std::string path = dir / "mail.cfg";
  {
    kit::Profile p(path);
    EXPECT_FALSE(p.FileExisted());
    ASSERT_TRUE(p.Write("Mail", ".", std::string(1280, 'x')));
    ASSERT_TRUE(p.WriteInt("POP3Count", ".", -7));
    ASSERT_TRUE(p.Write("Main", "SIZE", std::string("\x01\x02\x00\x00\x03\x04\x00\x00", 8)));
    ASSERT_TRUE(p.Write("Main", "POS", std::string(8, '\0')));
    ASSERT_TRUE(p.Write("Mail", ".", std::string(1280, 'y')));  // replaced, not added
  }
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  kit::Profile p(path);
  EXPECT_EQ(p.Read("Mail", "."), std::string(1280, 'y'));
  EXPECT_EQ(p.QueryInt("POP3Count", "."), -7);
  EXPECT_EQ(p.QuerySize("Main", "SIZE"), 8u);
  char buf[4];
  EXPECT_EQ(p.QueryData("Main", "SIZE", buf, sizeof buf), 4);
  EXPECT_EQ(buf[1], 2);
  EXPECT_EQ(p.QueryData("Main", "MISSING", buf, sizeof buf), -1);

  ASSERT_TRUE(p.DeleteKey("Main", "SIZE"));
  ASSERT_TRUE(p.DeleteApplication("POP3Count"));
  kit::Profile again(path);
  EXPECT_FALSE(again.Read("Main", "SIZE"));
  EXPECT_TRUE(again.Read("Main", "POS"));
  EXPECT_FALSE(again.QueryInt("POP3Count", "."));
  // What we write is what the hand-built reader expects: a parse of our own bytes round-trips.
  auto reparsed = kit::Profile::Parse(kit::Profile::Serialize(again.Applications()));
  ASSERT_TRUE(reparsed);
  EXPECT_EQ(reparsed->size(), again.Applications().size());
}

TEST(Profile, DamagedFilesReadAsEmptyAndAreNeverOverwrittenByReading) {
  std::string good = HandBuiltTcpIni();
  std::string loop = good;
  loop[20] = 20;  // the first application names itself as the next one
  std::string keyLoop = good;
  keyLoop[84] = 84;  // a key names itself as the next key
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 10)},
      {"header only", good.substr(0, 12)},
      {"wrong signature", "\x00" + good.substr(1)},
      {"application chain loops", loop},
      {"key chain loops", keyLoop},
      {"many keys share one large value", SharedValueIni()},
      {"text file", "[Mail]\nhost=x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("p.ini", c.bytes);
    kit::Profile p(dir / "p.ini");
    EXPECT_TRUE(p.Damaged());
    EXPECT_TRUE(p.Applications().empty());
    EXPECT_EQ(dir.Read("p.ini"), c.bytes);
    // The first write keeps the damaged file aside.
    ASSERT_TRUE(p.Write("Mail", ".", "v"));
    EXPECT_EQ(dir.Read("p.ini-damaged"), c.bytes);
    EXPECT_EQ(kit::Profile(dir / "p.ini").Read("Mail", "."), "v");
  }
}

// Threads writing one file, each through a profile it opened at the start: every key that each
// wrote is there at the end, and a profile that wrote reads the file's content, others' keys too.
TEST(Profile, WritersThroughProfilesOfTheirOwnKeepEachOthersKeys) {
  TempDir dir;
  const std::string path = dir / "mail.cfg";
  constexpr int kWriters = 4, kKeys = 40;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&path, w] {
      kit::Profile p(path);
      for (int k = 0; k < kKeys; ++k) EXPECT_TRUE(p.WriteInt("W" + std::to_string(w), "k" + std::to_string(k), k));
    });
  for (auto& t : writers) t.join();
  kit::Profile p(path);
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(p.QueryInt("W" + std::to_string(w), "k" + std::to_string(k)), k);

  kit::Profile early(path);
  ASSERT_TRUE(kit::Profile(path).Write("Late", "key", "v"));
  ASSERT_TRUE(early.DeleteApplication("W0"));
  EXPECT_EQ(early.Read("Late", "key"), "v");
  EXPECT_EQ(kit::Profile(path).Read("Late", "key"), "v");
}

TEST(Profile, ChangesReachTheFileTogetherAndOneThatCannotBeStoredIsLeftOut) {
  TempDir dir;
  const std::string path = dir / "mail.cfg";
  kit::Profile p(path);
  // Taking away what is not there writes nothing: no file appears.
  EXPECT_TRUE(p.Apply(kit::Profile::Changes().DeleteKey("Mail", ".").DeleteApplication("Keyring")));
  EXPECT_FALSE(dir.Exists("mail.cfg"));
  ASSERT_TRUE(p.Write("Keyring", "POP3Password", "1"));
  EXPECT_FALSE(p.Apply(kit::Profile::Changes()
                           .Write("Mail", ".", std::string(1280, 'x'))
                           .Write("Mail", "", "no name")
                           .Write("Big", "value", std::string(0x10000, 'v'))
                           .DeleteKey("Keyring", "POP3Password")
                           .WriteInt("POP3Count", ".", 7)));
  kit::Profile back(path);
  EXPECT_EQ(back.Read("Mail", "."), std::string(1280, 'x'));
  EXPECT_FALSE(back.Read("Keyring", "POP3Password"));
  EXPECT_FALSE(back.Read("Big", "value"));
  EXPECT_EQ(back.QueryInt("POP3Count", "."), 7);
  // The layout is the one a single change writes: applications in the order they first appeared.
  ASSERT_EQ(back.Applications().size(), 2u);
  EXPECT_EQ(back.Applications()[0].name, "Mail");
}

}  // namespace
