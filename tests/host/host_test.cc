/*
 * Runs the lookup of start-up files, temporary-file creation, shell commands and library loading
 * against a scratch directory that also becomes the working directory. The fixture records HOME,
 * PATH and SHELL before a test and puts them back afterwards, so a test may overwrite or unset
 * them. Tests create files under the scratch root, point the environment at them and compare the
 * returned path strings. Several tests build up state step by step, so the order of file creation
 * and variable changes decides each expected answer.
 */
#include "host/host_files.h"
#include "host/host_library.h"
#include "host/host_shell.h"
#include "support/temp_path.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch tree with an environment that is put back afterwards.
class HostFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        auto tmpl = temp_template("zvhost");
        // mkdtemp fills in the template in place, hence the writable buffer. canonical removes
        // symbolic links from the root, so paths that the tested code resolves still compare equal
        // to strings built from it.
        root = fs::canonical(mkdtemp(tmpl.data()));
        for (const char* v : {"HOME", "PATH", "SHELL"}) {
            const char* old = std::getenv(v);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt keeps an unset variable apart from an empty one.
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        old_cwd = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        // The process leaves the scratch tree first, so that its working directory is not one that
        // remove_all deletes.
        fs::current_path(old_cwd);
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root);
    }
    std::string touch(const std::string& rel) {
        fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return p.string();
    }
    fs::path root, old_cwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(HostFiles, ReadableMeansARegularFileThatOpens) {
    std::string f = touch("f");
    fs::create_directory(root / "d");
    EXPECT_TRUE(is_readable_file(f.c_str()));
    EXPECT_FALSE(is_readable_file((root / "d").c_str()));
    EXPECT_FALSE(is_readable_file((root / "none").c_str()));
    EXPECT_FALSE(is_readable_file("/dev/null"));
    // Root can open a file whatever its permission bits say, so this check holds for ordinary
    // users only.
    if (geteuid() != 0) {
        fs::permissions(f, fs::perms::none);
        EXPECT_FALSE(is_readable_file(f.c_str()));
    }
}

TEST_F(HostFiles, BaseName) {
    EXPECT_EQ(base_name("/opt/x/bin/zv"), "zv");
    EXPECT_EQ(base_name("zv"), "zv");
    EXPECT_EQ(base_name("dir/"), "");
}

TEST_F(HostFiles, FindOnPathSkipsEmptyEntriesAndDoesNotDoubleSlashes) {
    std::string bin = touch("b/tool");
    // Builds ":ROOT/a::ROOT/b/:", with empty entries at the start, middle and end, a directory
    // that does not exist, and a trailing slash that must not become "b//tool".
    std::string search = ":";
    search += (root / "a").string();
    search += "::";
    search += (root / "b").string();
    search += "/:";
    setenv("SEARCH", search.c_str(), 1);
    EXPECT_EQ(find_on_path("tool", "SEARCH"), (root / "b" / "tool").string());
    EXPECT_EQ(find_on_path("missing", "SEARCH"), "");
    unsetenv("SEARCH");
    EXPECT_EQ(find_on_path("tool", "SEARCH"), "");
    touch("tool"); // the working directory wins
    EXPECT_EQ(find_on_path("tool", "SEARCH"), "tool");
}

TEST_F(HostFiles, DefaultInitialisationFile) {
    std::string home = (root / "home" / "u").string();
    fs::create_directories(home);
    setenv("HOME", (home + "/").c_str(), 1);
    setenv("PATH", (root / "opt/x/bin").c_str(), 1);
    // Neither .zvrc nor the executable on PATH: the bare name in the working
    // directory.
    EXPECT_EQ(default_inifile("zv"), "zv.ini");
    std::string exe = touch("opt/x/bin/zv");
    EXPECT_EQ(default_inifile("zv"), exe + ".ini");
    fs::create_directory(home + "/.zvrc"); // a directory is not taken
    EXPECT_EQ(default_inifile("zv"), exe + ".ini");
    // The directory has to go before touch can create a regular file of the same name.
    fs::remove(home + "/.zvrc");
    touch("home/u/.zvrc");
    EXPECT_EQ(default_inifile("zv"), home + "/.zvrc");
    EXPECT_EQ(help_file("zv"), exe + ".hlp");
    // The executable is still on PATH here, so the next check also shows that .zvrc in the working
    // directory comes before the .ini beside the executable.
    unsetenv("HOME");
    touch(".zvrc");
    EXPECT_EQ(default_inifile("zv"), "./.zvrc");
    unsetenv("PATH");
    EXPECT_EQ(help_file("zv"), "zv.hlp");
}

TEST_F(HostFiles, AnExecutablePathWithASlashIsTheExecutable) {
    unsetenv("HOME");
    unsetenv("PATH");
    std::string exe = touch("lib/zv/zv");
    fs::create_directories(root / "bin");
    fs::create_symlink("../lib/zv/zv", root / "bin" / "zv");
    // Run by a path: no PATH search; a link leads to the real file's folder.
    EXPECT_EQ(default_inifile((root / "lib/zv/zv").c_str()), exe + ".ini");
    EXPECT_EQ(help_file((root / "bin/zv").c_str()), exe + ".hlp");
    fs::current_path(root / "lib");
    EXPECT_EQ(default_inifile("./zv/zv"), exe + ".ini");
    // A path that names nothing is still the executable as the shell ran it.
    EXPECT_EQ(help_file("/no/such/dir/zv"), "/no/such/dir/zv.hlp");
    // A bare name found along PATH is resolved too.
    setenv("PATH", (root / "bin").c_str(), 1);
    // The scratch root has no entry named zv, so only the PATH search can find one.
    fs::current_path(root);
    EXPECT_EQ(help_file("zv"), exe + ".hlp");
}

TEST_F(HostFiles, TemporaryFilesAreNew) {
    std::string a, b;
    std::FILE* fa = make_temp_file(a, "wb");
    std::FILE* fb = make_temp_file(b, "wb");
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("/tmp/zv", 0), 0u);
    // Seven characters of "/tmp/zv" and six that make the name unique.
    EXPECT_EQ(a.size(), 13u);
    std::fclose(fa);
    std::fclose(fb);
    fs::remove(a);
    fs::remove(b);
}

TEST_F(HostFiles, ShellAndLibraries) {
    // /bin/true exits at once, so the empty command below cannot wait for input.
    setenv("SHELL", "/bin/true", 1);
    EXPECT_EQ(user_shell(), "/bin/true");
    EXPECT_TRUE(shell_out("", false));
    unsetenv("SHELL");
    EXPECT_EQ(user_shell(), "sh");
    EXPECT_TRUE(shell_out("exit 3", false)); // the command's own status does not matter

    Library lib = load_library("no_such_extension");
    EXPECT_STREQ(lib.error, "can't load shared library");
    EXPECT_EQ(library_symbol(lib, "x"), nullptr);
    unload_library(lib); // harmless after a failed load
}

} // namespace
