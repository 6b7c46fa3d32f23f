// The application manifest, read back from the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <initializer_list>

#include "exe_under_test.h"
#include "resource_image.h"
#include "test_handles.h"
#include "xml_tree.h"

namespace {

const char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
const char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";
const char kCompatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
const char kSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const char kSettings2016[] = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

const TResId kManifestType = TResId::FromId(24);  // RT_MANIFEST
// The loader reads an executable's manifest from this id only.
const TResId kManifestId = TResId::FromId(1);
constexpr WORD kEnglishUs = 0x0409;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return s;
}

bool IsUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t extra = lead < 0x80             ? 0
                              : (lead & 0xE0) == 0xC0 ? 1
                              : (lead & 0xF0) == 0xE0 ? 2
                              : (lead & 0xF8) == 0xF0 ? 3
                                                      : 99;
    if (extra == 99 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The elements reached from `root` by following `path`, one name per level.
std::vector<const TXmlElement*> Walk(const TXmlElement& root, std::initializer_list<TXmlName> path) {
  std::vector<const TXmlElement*> level{&root};
  for (const TXmlName& name : path) {
    std::vector<const TXmlElement*> next;
    for (const TXmlElement* e : level) {
      for (const TXmlElement* child : e->ChildrenNamed(name)) next.push_back(child);
    }
    level = next;
  }
  return level;
}

class ManifestResource : public ::testing::Test {
protected:
  TResourceImage Image{ExeUnderTest()};
  std::string Text;
  std::optional<TXmlDocument> Doc;

  void SetUp() override {
    ASSERT_TRUE(Image.Loaded()) << "LoadLibraryExW failed with error " << Image.LoadError();
    const std::optional<std::vector<BYTE>> data = Image.Data(kManifestType, kManifestId, kEnglishUs);
    ASSERT_TRUE(data) << "no RT_MANIFEST #1 in language 0x0409";
    Text.assign(data->begin(), data->end());
    std::string error;
    Doc = ParseXml(Text, error);
    ASSERT_TRUE(Doc) << "manifest is not well-formed: " << error;
  }
};

TEST_F(ManifestResource, ExactlyOneWithIdOneInUsEnglish) {
  const std::vector<TResourceEntry> manifests = Image.EntriesOfType(kManifestType);
  ASSERT_EQ(1u, manifests.size()) << DescribeEntries(manifests);
  EXPECT_TRUE(manifests[0].Name == kManifestId) << manifests[0].Name.Describe();
  EXPECT_EQ(kEnglishUs, manifests[0].Language);
}

TEST_F(ManifestResource, IsUtf8WithAsmV1Root) {
  EXPECT_TRUE(IsUtf8(Text));
  std::string encoding;
  for (const auto& [name, value] : Doc->Declaration) {
    if (name == "encoding") encoding = value;
  }
  EXPECT_EQ("utf-8", Lower(encoding));
  EXPECT_TRUE((Doc->Root.Name == TXmlName{kAsmV1, "assembly"}))
      << "root is {" << Doc->Root.Name.Namespace << "}" << Doc->Root.Name.Local;
  const std::string* version = Doc->Root.Attribute("manifestVersion");
  ASSERT_TRUE(version);
  EXPECT_EQ("1.0", *version);
}

TEST_F(ManifestResource, DeclaresPerMonitorDpiAwareness) {
  struct Case {
    const char* name;
    const char* ns;
    const char* local;
    const char* want;
  };
  const Case cases[] = {
      {"dpiAware, per-monitor for Windows 8.1 up to 10 1511", kSettings2005, "dpiAware", "true/pm"},
      {"dpiAwareness, which 10 1607 on read in its place", kSettings2016, "dpiAwareness", "PerMonitorV2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<const TXmlElement*> found = Walk(
        Doc->Root, {{kAsmV3, "application"}, {kAsmV3, "windowsSettings"}, {c.ns, c.local}});
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(c.want, found[0]->Text);
  }
}

TEST_F(ManifestResource, DependsOnCommonControlsVersion6) {
  const std::vector<const TXmlElement*> ids = Walk(
      Doc->Root, {{kAsmV1, "dependency"}, {kAsmV1, "dependentAssembly"}, {kAsmV1, "assemblyIdentity"}});
  ASSERT_EQ(1u, ids.size()) << "one dependency, on the common controls";
  struct Case {
    const char* attribute;
    const char* want;
  };
  const Case cases[] = {
      {"type", "win32"},      {"name", "Microsoft.Windows.Common-Controls"},
      {"version", "6.0.0.0"}, {"processorArchitecture", "*"},
      {"language", "*"},      {"publicKeyToken", "6595b64144ccf1df"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    const std::string* value = ids[0]->Attribute(c.attribute);
    ASSERT_TRUE(value);
    EXPECT_EQ(c.want, *value);
  }
}

TEST_F(ManifestResource, RunsAsInvokerWithoutUiAccess) {
  // Both revisions of the schema name the trust section; the loader reads either.
  std::vector<const TXmlElement*> levels;
  for (const char* ns : {kAsmV3, "urn:schemas-microsoft-com:asm.v2"}) {
    for (const TXmlElement* e :
         Walk(Doc->Root,
              {{ns, "trustInfo"}, {ns, "security"}, {ns, "requestedPrivileges"}, {ns, "requestedExecutionLevel"}})) {
      levels.push_back(e);
    }
  }
  ASSERT_EQ(1u, levels.size());
  const std::string* level = levels[0]->Attribute("level");
  const std::string* uiAccess = levels[0]->Attribute("uiAccess");
  ASSERT_TRUE(level);
  ASSERT_TRUE(uiAccess);
  EXPECT_EQ("asInvoker", *level);
  EXPECT_EQ("false", *uiAccess);
}

TEST_F(ManifestResource, SupportsVistaThrough10) {
  struct Case {
    const char* os;
    const char* id;
  };
  const Case cases[] = {
      {"Windows Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
      {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"Windows 10", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  std::vector<std::string> declared;
  for (const TXmlElement* e :
       Walk(Doc->Root,
            {{kCompatibility, "compatibility"}, {kCompatibility, "application"}, {kCompatibility, "supportedOS"}})) {
    const std::string* id = e->Attribute("Id");
    ASSERT_TRUE(id) << "supportedOS without Id";
    declared.push_back(Lower(*id));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    EXPECT_EQ(1, std::count(declared.begin(), declared.end(), c.id));
  }
  EXPECT_EQ(std::size(cases), declared.size()) << "no other systems are declared";
}

// Wine's side-by-side parser stands in for the Windows loader here: a manifest
// it rejects would stop the program from starting at all.
TEST_F(ManifestResource, ActivationContextAcceptsIt) {
  const std::wstring exe = ExeUnderTest();
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = exe.c_str();
  request.lpResourceName = kManifestId.AsParam();
  TActCtxHandle context(::CreateActCtxW(&request));
  EXPECT_TRUE(context.Valid()) << "CreateActCtxW failed with error " << ::GetLastError();
}

}  // namespace
