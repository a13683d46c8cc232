// A scratch folder for one test: made fresh in the temporary folder ($TMPDIR, else /tmp) and
// removed with all it holds when the test ends. The renderer's tests share it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

class ScratchDir {
  public:
    // mkdtemp makes a folder no other process made or can be handed, with mode 0700.
    ScratchDir() {
        std::string name = (std::filesystem::temp_directory_path() / "zafimu-test.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            ADD_FAILURE() << "cannot make a scratch folder like " << name;
        path = name;
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
        EXPECT_FALSE(error) << "cannot remove " << path << ": " << error.message();
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // A path inside the folder.
    std::string at(const std::string& name) const { return path + "/" + name; }

    // The names of what the folder holds now.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string path;
};
