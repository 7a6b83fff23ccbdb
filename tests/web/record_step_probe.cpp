// A page that runs the game's record step, WriteTopUserIfHigher, on the browser's registry
// store whenever the scenario asks, so that tabs can take their steps in the order the
// scenario chooses, many rounds a second. The scenario asks with a task of the page's
// (KolvanePage.postTask(command, 0)): command 0 ends the page; any other offers the record
// of score command - 1, held by "玩家SCORE". The page prints "step SCORE waits" before the
// step and "step SCORE OUTCOME STORED" after it, where STORED is the score of the record the
// step left in memory (its own, or the better one it found stored).
#include <cstdio>
#include <string>

#include "ui/format.h"
#include "ui/platform/web/page.h"
#include "ui/top_user.h"

namespace {

const char* OutcomeName(RecordOutcome outcome)
{
    switch (outcome) {
    case RecordOutcome::Written:
        return "written";
    case RecordOutcome::Beaten:
        return "beaten";
    case RecordOutcome::Locked:
        return "locked";
    }
    return "?";
}

// The next task that the scenario posted; the page sleeps until one comes.
int32_t NextCommand()
{
    for (;;) {
        web_backend::PageMessage message;
        if (kolvane_take_message(&message) == 0) {
            kolvane_wait_message();
            continue;
        }
        if (message.kind == static_cast<int32_t>(web_backend::PageMessageKind::Task))
            return message.first;
    }
}

} // namespace

int main()
{
    std::printf("probe ready\n");
    for (int32_t command = NextCommand(); command != 0; command = NextCommand()) {
        TopUserRecord record {};
        record.score = command - 1;
        const std::string digits = std::to_string(record.score);
        std::u16string name = u"玩家";
        name.append(digits.begin(), digits.end());
        name.copy(record.userName, kNameUnits - 1);
        std::printf("step %d waits\n", record.score);
        const RecordOutcome outcome = WriteTopUserIfHigher(&record);
        std::printf("step %s %s %d\n", digits.c_str(), OutcomeName(outcome), record.score);
    }
    kolvane_page_ended();
    return 0;
}
