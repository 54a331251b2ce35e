/*
 * Follows a staged link's text part by part, as the system would resolve it, to decide whether it
 * stays inside the folder. Each name reached is looked up in the given roots in order. When a link
 * is met, its own text is spliced in front of the parts still to walk, up to a fixed number of
 * links.
 */
#include "unpack/core/LinkCheck.h"

#include <deque>

namespace {

// Counts only links met along the way, not the link being judged; the 41st refusing one ends the
// walk.
constexpr int kMostLinksFollowed = 40; // as many as Linux follows in one path

struct Found {
    disk::Status status;
    disk::Path path;
};

disk::Path below(const disk::Path &root, const std::vector<std::string> &parts) {
    disk::Path path = root;
    for (const std::string &part : parts)
        path /= disk::fromUtf8(part);
    return path;
}

// The first root where the name exists wins. If none has it, the last root's path and Missing
// status come back, and the walk treats the name as a plain one.
Found lookUp(const std::vector<disk::Path> &roots, const std::vector<std::string> &parts) {
    Found found;
    for (const disk::Path &root : roots) {
        found.path = below(root, parts);
        found.status = disk::statusOf(found.path);
        if (found.status.kind != disk::Kind::Missing)
            return found;
    }
    return found;
}

std::deque<std::string> partsOf(const std::string &text) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('/', start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::string linkRefusal(const std::vector<disk::Path> &roots,
                        const std::vector<std::string> &linkParts) {
    // The link itself is read from the last root, which is staging in both calls
    // removeEscapingLinks makes.
    const std::optional<std::string> text = disk::linkText(below(roots.back(), linkParts));
    if (!text)
        return "a link that cannot be read back";
    const std::string outside = "a link to " + *text + ", which leads outside the folder" +
                                (roots.size() > 1 ? " through what is already there" : "");
    if (text->starts_with('/'))
        return "a link to the absolute path " + *text;
    // The walk starts in the link's own folder, relative to the root. For link "a/l" with text
    // "../../x", folder starts as {"a"}; the first ".." empties it and the second returns outside.
    std::vector<std::string> folder(linkParts.begin(), linkParts.end() - 1);
    std::deque<std::string> ahead = partsOf(*text);
    int followed = 0;
    while (!ahead.empty()) {
        const std::string part = ahead.front();
        ahead.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (folder.empty())
                return outside;
            folder.pop_back();
            continue;
        }
        folder.push_back(part);
        const Found found = lookUp(roots, folder);
        if (!found.status.error.empty())
            return "a link that cannot be checked: " + found.status.error;
        if (found.status.kind != disk::Kind::Link)
            continue;
        // The link's own name is taken off again, so its text is resolved from the folder that
        // holds it.
        folder.pop_back();
        const std::optional<std::string> next = disk::linkText(found.path);
        if (++followed > kMostLinksFollowed || !next)
            return "a link through too many links";
        // An absolute link met along the way counts as leaving the folder.
        if (next->starts_with('/'))
            return outside;
        std::deque<std::string> nextParts = partsOf(*next);
        ahead.insert(ahead.begin(), nextParts.begin(), nextParts.end());
    }
    return {};
}
