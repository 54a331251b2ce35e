#pragma once

#include <string>

namespace disk {

// A path as UTF-8 text (on Linux the bytes the system takes), joined with
// the platform's separator. The unpacker needs no more of a path than this;
// std::filesystem::path would bring the C++ library's locales into unpack.exe.
class Path {
  public:
#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif
    Path() = default;
    explicit Path(std::string text) : m_text(std::move(text)) {}

    const std::string &text() const {
        return m_text;
    }
    bool empty() const {
        return m_text.empty();
    }
    // The last part: "b.txt" of "a/b.txt".
    Path filename() const;
    // All but the last part; a root ("/", "C:\") stays as it is.
    Path parent_path() const;
    Path &operator/=(const Path &part);
    friend Path operator/(Path left, const Path &right) {
        return left /= right;
    }
    friend bool operator==(const Path &, const Path &) = default;

  private:
    std::string m_text;
};

} // namespace disk
