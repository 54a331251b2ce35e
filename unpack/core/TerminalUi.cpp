/*
 * Implements UnpackUi on the console: questions and progress go to stderr, and the summary goes to
 * stdout. Progress is one line rewritten after a carriage return, and every other output calls
 * endProgressLine first so that it starts on a fresh line. Without a terminal, ask returns an
 * empty answer, which confirmOverwrite takes as no.
 */
#include "unpack/core/TerminalUi.h"

#include "unpack/core/Console.h"

#include <algorithm>
#include <cctype>

namespace {

std::string trimmedLower(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::string TerminalUi::ask(const std::string &question) {
    if (!console::inputIsTerminal())
        return {};
    endProgressLine();
    console::write(console::Stream::Err, question);
    // End of input also gives an empty answer.
    return console::readLine().value_or(std::string());
}

std::optional<disk::Path> TerminalUi::askTarget(const disk::Path &) {
    if (!console::inputIsTerminal()) {
        console::write(console::Stream::Err,
                       "unpack: there is no terminal to ask on; --to FOLDER names the folder\n");
        return std::nullopt;
    }
    std::string folder = ask("Folder to extract into: ");
    // Only trailing whitespace is cut, so leading spaces stay part of the folder name; a blank
    // answer means no folder.
    while (!folder.empty() && std::isspace(static_cast<unsigned char>(folder.back())))
        folder.pop_back();
    if (folder.empty())
        return std::nullopt;
    return disk::fromUtf8(folder);
}

// Called for every entry: asks the console once whether it is one.
bool TerminalUi::showProgress(std::uint64_t done, std::uint64_t total) {
    if (!m_progressShown)
        m_progressShown = console::isTerminal(console::Stream::Err);
    // A total of 0 is skipped, which also keeps the division below from dividing by zero.
    if (!*m_progressShown || total == 0)
        return true;
    // Clamped to 100; e.g. 512 of 2048 gives 25, and the line is rewritten only when that number
    // changes.
    const int percent = int(std::min(done, total) * 100 / total);
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        console::write(console::Stream::Err, "\rExtracting... " + std::to_string(percent) + "%");
    }
    return true;
}

void TerminalUi::endProgressLine() {
    if (m_shownPercent < 0)
        return;
    console::write(console::Stream::Err, "\n");
    // -1 marks that no progress line is open, so a second call writes nothing.
    m_shownPercent = -1;
}

bool TerminalUi::confirmOverwrite(const std::string &name) {
    if (m_overwriteAll != OverwriteAll::Ask)
        return m_overwriteAll == OverwriteAll::Yes;
    const std::string answer =
        trimmedLower(ask(name + " already exists. Overwrite? [y]es, [n]o, [a]ll, n[o]ne: "));
    if (answer == "a" || answer == "all")
        m_overwriteAll = OverwriteAll::Yes;
    if (answer == "o" || answer == "none")
        m_overwriteAll = OverwriteAll::No;
    // all and none are remembered and end further questions, while y answers for this file only.
    // Anything else, an empty answer included, keeps the file and asks again next time.
    return answer == "y" || answer == "yes" || m_overwriteAll == OverwriteAll::Yes;
}

void TerminalUi::showError(const std::string &message) {
    endProgressLine();
    console::write(console::Stream::Err, "unpack: " + message + "\n");
}

void TerminalUi::showSummary(const ExtractReport &report, const disk::Path &target) {
    endProgressLine();
    console::write(console::Stream::Out, summaryText(report, target) + "\n");
}
