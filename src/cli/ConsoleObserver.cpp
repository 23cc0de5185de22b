#include "cli/ConsoleObserver.h"

#include "cli/BlockHook.h"
#include "cli/Interrupt.h"
#include "cli/Text.h"
#include "core/text/Format.h"

#include <cmath>
#include <unistd.h>

namespace morvel::zak {

ConsoleObserver::ConsoleObserver(const RunPlan& plan, bool showProgress, std::FILE* out)
    : plan_(plan)
    , showProgress_(showProgress)
    , terminal_(::isatty(::fileno(out)) != 0)
    , out_(out)
    , start_(Clock::now())
    , lastShown_(start_)
{
}

void ConsoleObserver::totalBytes(std::uint64_t bytes)
{
    total_ = bytes;
}

void ConsoleObserver::fileStarted(std::size_t index)
{
    index_ = index;
    show(true);
}

void ConsoleObserver::bytesDone(std::uint64_t bytes)
{
    done_ += bytes;
    show(false);
    afterBlock();
}

bool ConsoleObserver::cancelRequested()
{
    return interruptSignal() != 0;
}

bool ConsoleObserver::admit(std::size_t index)
{
    if (!screen_ || screen_->fits(index))
        return true;
    if (passedOver_.empty())
        passedOver_.resize(plan_.size());
    passedOver_[index] = true;
    done_ += plan_.sources[index].size; // the progress counts it as done
    return false;
}

void ConsoleObserver::listDone(Command command)
{
    listed_ = command;
}

void ConsoleObserver::filesDone(std::size_t position)
{
    if (!listed_)
        return;
    clearLine();
    for (; doneShown_ < position && doneShown_ < plan_.size(); ++doneShown_) {
        if (!passedOver_.empty() && passedOver_[doneShown_])
            continue;
        const QString source = quotedName(plan_.items.source(doneShown_));
        QString line;
        switch (*listed_) {
        case Command::Encrypt:
            line = Text::tr("%1: encrypted into %2").arg(source, quotedName(plan_.items.dest(doneShown_)));
            break;
        case Command::Rekey:
            line = Text::tr("%1: given the new password").arg(source);
            break;
        default:
            line = Text::tr("%1: decrypted into %2").arg(source, quotedName(plan_.items.dest(doneShown_)));
        }
        std::fprintf(out_, "%s\n", utf8(line).c_str());
    }
    std::fflush(out_);
}

// Takes the progress line away, so that a line of its own can take its place.
void ConsoleObserver::clearLine()
{
    if (!lineOpen_)
        return;
    std::fprintf(out_, "\r%s\r", std::string(lastWidth_, ' ').c_str());
    lineOpen_ = false;
    lastWidth_ = 0;
}

void ConsoleObserver::show(bool force)
{
    if (!showProgress_)
        return;
    const Clock::time_point now = Clock::now();
    // A terminal line is redrawn often; a log file gets a line a second.
    const auto interval = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
    if (!force && now - lastShown_ < interval)
        return;
    lastShown_ = now;

    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::string line = "[";
    line += std::to_string(index_ + 1);
    line += '/';
    line += std::to_string(plan_.size());
    line += "] ";
    if (total_ > 0) {
        const std::uint64_t shown = std::min(done_, total_);
        line += utf8(Text::tr("%1 of %2 (%3%)")
                         .arg(QString::fromStdString(sizeText(done_)), QString::fromStdString(sizeText(total_)),
                              QString::number(shown * 100 / total_)));
    } else {
        line += sizeText(done_);
    }
    if (elapsed > 0.2 && done_ > 0) {
        const double rate = static_cast<double>(done_) / elapsed;
        line += "  " + sizeText(static_cast<std::uint64_t>(rate)) + "/s";
        if (total_ > done_) {
            const std::string left = formatDuration(static_cast<double>(total_ - done_) / rate);
            line += "  " + utf8(Text::tr("%1 left").arg(QString::fromStdString(left)));
        }
    }
    if (index_ < plan_.size())
        line += "  " + escapeControls(plan_.items.source(index_));

    if (terminal_) {
        const std::size_t width = line.size();
        if (width < lastWidth_)
            line.append(lastWidth_ - width, ' ');
        lastWidth_ = width;
        std::fprintf(out_, "\r%s", line.c_str());
        lineOpen_ = true;
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fflush(out_);
}

void ConsoleObserver::finish()
{
    if (!showProgress_)
        return;
    show(true);
    if (lineOpen_)
        std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

} // namespace morvel::zak
