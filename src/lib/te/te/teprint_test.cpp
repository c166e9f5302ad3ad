// Printing and capture: printer slots, file and spooler destinations, the
// print job, and the capture of received data.

#include "te/teprint.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "em.h"
#include "error.h"
#include "lstr.h"
#include "te/teout.h"
#include "teheadless.h"

namespace fs = std::filesystem;

namespace {

// A print job that records what it is given: all of it (`data`) and each
// job's own part (`jobs`, one entry per open).
struct FakeJob {
    // Every byte any job received, in order across all opens; tests compare it when the total is
    // enough and `jobs` when the split into jobs matters.
    std::string data;
    // JobOpen appends an empty entry and JobWrite extends the last one, so two prints that each
    // opened their own job show as two entries.
    std::vector<std::string> jobs;
    int opens = 0;
    int closes = 0;
    // True between JobOpen and JobClose; tests read it to tell whether the engine has ended the
    // job, which is when the desktop would print it.
    bool open = false;
    // When set, JobWrite returns 0 as a failing printer would, and the byte is not recorded.
    bool failwrites = false;
};
// One process-wide record to match the single process-wide set of hooks; each SetUp resets it, so
// counts start at zero in every test.
FakeJob g_job;

// Returns the global record itself as the job handle, so the engine hands g_job back to JobWrite
// and JobClose.
void* JobOpen(LPTE)
{
    g_job.opens++;
    g_job.open = true;
    g_job.jobs.emplace_back();
    return &g_job;
}
int JobWrite(void* job, int c)
{
    // A null handle or `failwrites` reports 0 (failed) before anything is recorded.
    if (!job || g_job.failwrites) return 0;
    FakeJob* j = static_cast<FakeJob*>(job);
    j->data.push_back(static_cast<char>(c));
    // Bytes written with no open entry still reach `data`; only the per-job split needs an entry
    // from JobOpen.
    if (!j->jobs.empty()) j->jobs.back().push_back(static_cast<char>(c));
    return 1;
}
int JobClose(void* job)
{
    // Closing leaves `jobs` untouched, so every finished job stays available for comparison.
    static_cast<FakeJob*>(job)->closes++;
    static_cast<FakeJob*>(job)->open = false;
    return 1;
}
// Installed in each SetUp and replaced by null in TearDown, so a test that wants no hooks starts
// from a known state.
const TePrintJobHooks kHooks = {JobOpen, JobWrite, JobClose};

std::string ReadFile(const fs::path& p)
{
    // Binary mode keeps CR, NUL and form feeds byte for byte; a file that does not exist reads as
    // an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text)
{
    // Creates or truncates the file; tests use it to plant existing files before the engine opens
    // them.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class Print : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array; each
        // test gets its own empty directory.
        char tmpl[] = "/tmp/teprint_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        TesConfig c;
        tes_defaults(&c);
        // Six lines of 20 columns keep expected text short: Line("L2", 20) is "L2", 18 blanks and
        // CR LF.
        c.lines = 6;
        c.cols = 20;
        std::string err;
        s = tes_open(c, &err);
        ASSERT_NE(s, nullptr) << err;
        t = s->lpte;
        // Relative destination names are made under this directory; tests that need no directory
        // free it again.
        lsetstr(&t->prdir, dir.c_str());
        // Reset before the hooks go in, so no count or job from an earlier test leaks into this
        // one.
        g_job = FakeJob();
        TeSetPrintJobHooks(&kHooks);
        // Several tests expect lasterror() to be 0 or one particular code, so each starts with no
        // error.
        clearerror();
    }
    void TearDown() override
    {
        // tes_close ends any open job, as SessionEndClosesTheJob shows, so it must run while the
        // hooks are still installed.
        tes_close(s);
        TeSetPrintJobHooks(nullptr);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing inside TearDown.
        fs::remove_all(dir, ec);
    }

    // Sends bytes through the session's receive path, where the screen, the capture and a printing
    // slot each get to see them.
    void Feed(const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }
    // Screen line n reads "Ln" followed by blanks.
    void FillLines()
    {
        for (int i = 0; i < t->vlines; i++) {
            Feed("L" + std::to_string(i));
            if (i + 1 < t->vlines) Feed("\r\n");
        }
    }
    printer_data& Slot(int mode, int flags = 0, const char* file = nullptr)
    {
        // Configures the current slot, not slot 0; tests that switch `current_printer` call this
        // afterwards.
        printer_data& p = t->pr_data[t->current_printer];
        p.prmode = mode;
        p.prflags = flags;
        // A null name leaves any earlier `prfile` in place.
        if (file) lsetstr(&p.prfile, file);
        return p;
    }
    void Capture(int mode, int flags, const char* file)
    {
        // Only the settings are set here; setcapt is what opens the destination.
        t->camode = mode;
        t->caflags = flags;
        if (file) lsetstr(&t->cafile, file);
    }
    void PrintBytes(const std::string& bytes)
    {
        // Iterating as unsigned char passes bytes of 128 and above to tprint as 128-255 instead of
        // negative values.
        for (unsigned char c : bytes) tprint(t, c);
    }
    static std::string Line(const std::string& text, int cols, const char* end = "\r\n")
    {
        // Pads to the full width because screen and line prints send every column. `text` must be
        // no longer than `cols`.
        return text + std::string(static_cast<size_t>(cols) - text.size(), ' ') + end;
    }

    fs::path dir;
    TeSession* s = nullptr;
    LPTE t = nullptr;
};

// ---------------------------------------------------------------------------
// Screen and line prints

TEST_F(Print, ScreenWithRegionPrintsOnlyTheRegionThenFormFeed)
{
    FillLines();
    Slot(PM_PRINTJOB);
    t->_prextent = 0;
    t->_prformfd = 1;
    t->_vscregion = 1;
    t->_vscregtop = 2;
    t->_vscregbot = 3;
    prscreen(t);
    EXPECT_EQ(g_job.data, Line("L2", 20) + Line("L3", 20) + "\f");
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);  // back to the state before: the job is printed
    EXPECT_EQ(g_job.closes, 1);
}

TEST_F(Print, ScreenWithFullExtentIgnoresTheRegion)
{
    FillLines();
    Slot(PM_PRINTJOB);
    // _prextent 1 prints all six lines even though a region is set, and _prformfd 0 leaves out the
    // form feed.
    t->_prextent = 1;
    t->_prformfd = 0;
    t->_vscregion = 1;
    t->_vscregtop = 2;
    t->_vscregbot = 3;
    prscreen(t);
    std::string want;
    for (int i = 0; i < 6; i++) want += Line("L" + std::to_string(i), 20);
    EXPECT_EQ(g_job.data, want);
}

TEST_F(Print, ScreenToAFileDropsCarriageReturns)
{
    FillLines();
    // A file destination ends each line with LF alone, the CR dropped; the form feed still follows
    // the last line.
    Slot(PM_FILE, PRF_OVERWRITE, "screen.txt");
    t->_prextent = 1;
    t->_prformfd = 1;
    prscreen(t);
    std::string want;
    for (int i = 0; i < 6; i++) want += Line("L" + std::to_string(i), 20, "\n");
    EXPECT_EQ(ReadFile(dir / "screen.txt"), want + "\f");
}

TEST_F(Print, DoubleWidthLinePrintsHalfTheColumns)
{
    TesConfig c;
    tes_defaults(&c);
    std::string err;
    // A second session at the default size, since the fixture's 20 columns are too narrow to show
    // 80 being halved.
    TeSession* wide = tes_open(c, &err);
    ASSERT_NE(wide, nullptr) << err;
    LPTE w = wide->lpte;
    ASSERT_EQ(w->vcols, 80);
    std::string text(80, 'x');
    tes_feed(wide, text.data(), text.size());
    // A double-width line shows each character across two columns, so only the first 40 of its 80
    // stored characters are printed.
    w->vlattr[0] = LA_DOUBLEWIDE;
    w->pr_data[0].prmode = PM_PRINTJOB;
    setprint(w, PR_PRINTING);
    prcurlin(w, 0);
    setprint(w, PR_CLOSED);
    EXPECT_EQ(g_job.data, std::string(40, 'x') + "\r\n");
    // Cleared so the second expectation sees only the line printed at normal width.
    g_job.data.clear();
    w->vlattr[0] = LA_NORMAL;
    setprint(w, PR_PRINTING);
    prcurlin(w, 0);
    EXPECT_EQ(g_job.data, std::string(80, 'x') + "\r\n");
    // Closed here because TearDown closes only the fixture's own session.
    tes_close(wide);
}

TEST_F(Print, LineOutsideTheScreenPrintsNothing)
{
    Slot(PM_PRINTJOB);
    setprint(t, PR_PRINTING);
    // Line -1, a line just past the end and one far past it each print nothing, not even a line
    // end.
    prcurlin(t, -1);
    prcurlin(t, t->vlines + 5);
    prcurlin(t, 100000);
    EXPECT_EQ(g_job.data, "");
}

TEST_F(Print, AutomaticPrintingKeepsOneJobAcrossLines)
{
    Slot(PM_PRINTJOB);
    t->_prauto = 1;
    for (int i = 0; i < 3; i++) {
        // The CR returns the cursor to column 0 before newline moves it down, so each printed line
        // holds only its own text.
        Feed("A" + std::to_string(i) + "\r");
        newline(t);
    }
    EXPECT_EQ(g_job.data, Line("A0", 20) + Line("A1", 20) + Line("A2", 20));
    EXPECT_EQ(g_job.opens, 1);
    EXPECT_TRUE(g_job.open);
    // Between lines the slot waits in PR_OPEN with its job still open, rather than printing.
    EXPECT_EQ(t->pr_data[0].prstat, PR_OPEN);
    // A stop ends the job: the desktop prints it.
    setprint(t, PR_CLOSED);
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.closes, 1);
}

TEST_F(Print, AutomaticPrintingOffEndsItsJob)
{
    Slot(PM_PRINTJOB);
    t->_prauto = 1;
    Feed("A\r");
    newline(t);
    ASSERT_TRUE(g_job.open);
    // Nothing else uses the job here, so prautooff clears _prauto, ends the job and closes the
    // slot.
    prautooff(t);
    EXPECT_EQ(t->_prauto, 0);
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.closes, 1);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    EXPECT_EQ(g_job.jobs, std::vector<std::string>{Line("A", 20)});
}

// Turning automatic printing off ends only what rests on its job: a print
// in progress, a held slot and the capture keep the job open.
TEST_F(Print, AutomaticPrintingOffLeavesOtherUsersOfTheJobAlone)
{
    // Each case leaves a second user of the job in place before prautooff runs.
    struct Case {
        const char* what;
        void (*setup)(LPTE t);
    } cases[] = {
        {"print in progress", [](LPTE t) { setprint(t, PR_TRANSPARENT); }},
        {"held slot", [](LPTE t) {
             // m_bIgnorePrintStop makes the end of a print hold the slot (PR_HELD, see
             // SpooledJobIsHeldUntilItsFlush) instead of closing it.
             t->pr_data[0].m_bIgnorePrintStop = 1;
             setprint(t, PR_TRANSPARENT);
             setprint(t, PR_OPEN);
         }},
        {"capture", [](LPTE t) {
             // The capture writes to the same print job the slot uses.
             t->camode = PM_PRINTJOB;
             setcapt(t, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restarts the fixture so each case gets a new session and a reset g_job; gtest's own
        // TearDown still runs after the last case.
        TearDown();
        SetUp();
        Slot(PM_PRINTJOB);
        t->_prauto = 1;
        c.setup(t);
        ASSERT_TRUE(g_job.open);
        // Whatever state the case left behind must come through prautooff unchanged.
        int state = t->pr_data[0].prstat;
        prautooff(t);
        EXPECT_TRUE(g_job.open);
        EXPECT_EQ(g_job.closes, 0);
        EXPECT_EQ(t->pr_data[0].prstat, state);
    }
}

TEST_F(Print, AutomaticPrintingLeavesAPrintInProgressAlone)
{
    Slot(PM_PRINTJOB);
    t->_prauto = 1;
    // While host data prints, a line feed adds no automatic line to the job and the state stays
    // transparent.
    setprint(t, PR_TRANSPARENT);
    Feed("abc\r");
    newline(t);
    EXPECT_EQ(g_job.data, "");
    EXPECT_EQ(t->pr_data[0].prstat, PR_TRANSPARENT);
}

TEST_F(Print, AutomaticPrintingOffPrintsNothing)
{
    // _prauto is 0 after SetUp, so a line feed opens no job.
    Slot(PM_PRINTJOB);
    Feed("abc\r");
    newline(t);
    EXPECT_EQ(g_job.opens, 0);
}

// ---------------------------------------------------------------------------
// The print job

// The end of a print ends its job, so the desktop prints it at once: two
// prints are two jobs.
TEST_F(Print, PrintJobEndsWithEachPrint)
{
    Slot(PM_PRINTJOB);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("one");
    // Ending a print with automatic printing off closes the job and takes the slot back to
    // PR_CLOSED, so the next print opens a new job.
    setprint(t, PR_OPEN);
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("two");
    setprint(t, PR_OPEN);
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.opens, 2);
    EXPECT_EQ(g_job.closes, 2);
    EXPECT_EQ(g_job.jobs, (std::vector<std::string>{"one", "two"}));
}

// While automatic printing is on, prints share its job until a flush
// request ends it.
TEST_F(Print, PrintJobFlushRequestEndsTheJob)
{
    Slot(PM_PRINTJOB);
    // With _prauto set, the end of each print keeps the job open, so both prints land in one job
    // until PR_FLUSH closes it and the slot.
    t->_prauto = 1;
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("one");
    setprint(t, PR_OPEN);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("two");
    setprint(t, PR_OPEN);
    EXPECT_EQ(g_job.opens, 1);
    EXPECT_TRUE(g_job.open);
    setprint(t, PR_FLUSH);
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    EXPECT_EQ(g_job.data, "onetwo");
}

TEST_F(Print, SpooledJobIsHeldUntilItsFlush)
{
    printer_data& p = Slot(PM_PRINTJOB);
    p.m_bIgnorePrintStop = 1;
    setprint(t, PR_TRANSPARENT);
    PrintBytes("x");
    setprint(t, PR_OPEN);
    EXPECT_EQ(p.prstat, PR_HELD);
    // PR_CLOSED leaves a held slot and its job alone; only PR_FLUSH ends them.
    setprint(t, PR_CLOSED);  // a reset does not cut a spooled job
    EXPECT_EQ(p.prstat, PR_HELD);
    EXPECT_TRUE(g_job.open);
    setprint(t, PR_FLUSH);
    EXPECT_EQ(p.prstat, PR_CLOSED);
    EXPECT_FALSE(g_job.open);
}

TEST_F(Print, PrintJobWithoutHooksCannotOpen)
{
    TeSetPrintJobHooks(nullptr);
    Slot(PM_PRINTJOB);
    // With no hooks installed the job cannot open: setprint returns 1 and the state stays
    // PR_CLOSED.
    EXPECT_EQ(setprint(t, PR_PRINTING), 1);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
}

TEST_F(Print, FailedJobWriteStopsPrinting)
{
    Slot(PM_PRINTJOB);
    setprint(t, PR_TRANSPARENT);
    // From here JobWrite returns 0: the first byte closes the slot, ends the job and reports an
    // error.
    g_job.failwrites = true;
    PrintBytes("a");
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    EXPECT_FALSE(g_job.open);
    EXPECT_NE(lasterror(), 0);
}

TEST_F(Print, SessionEndClosesTheJob)
{
    Slot(PM_PRINTJOB);
    setprint(t, PR_TRANSPARENT);
    PrintBytes("a");
    tes_close(s);
    // Cleared so TearDown does not close the session a second time.
    s = nullptr;
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.closes, 1);
}

// ---------------------------------------------------------------------------
// Destination "none", the screen, the capture

TEST_F(Print, NoDestinationRecordsTheStateAndOpensNothing)
{
    // With destination none, states are recorded and bytes are accepted, but no job opens and no
    // file is made despite the name.
    Slot(PM_NONE, 0, "never.txt");
    EXPECT_EQ(setprint(t, PR_TRANSPARENT), 0);
    EXPECT_EQ(t->pr_data[0].prstat, PR_TRANSPARENT);
    PrintBytes("data that goes nowhere");
    EXPECT_EQ(setprint(t, PR_OPEN), 0);
    EXPECT_EQ(t->pr_data[0].prstat, PR_OPEN);
    setprint(t, PR_CLOSED);
    EXPECT_EQ(g_job.opens, 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Print, NothingPrintsBeforeThePrintStarts)
{
    Slot(PM_PRINTJOB);
    // Bytes before the print starts, and after it ends in PR_OPEN, go nowhere.
    PrintBytes("early");
    setprint(t, PR_PRINTING);
    setprint(t, PR_OPEN);
    PrintBytes("late");  // open but not printing
    EXPECT_EQ(g_job.data, "");
}

TEST_F(Print, PrinterToTheCapture)
{
    Capture(PM_FILE, PRF_APPEND, "cap.txt");
    // PM_CAPTURE routes the slot into the capture: starting the print starts capturing (castat 2),
    // ending it pauses (1), closing stops (0). The capture writes text, so CR LF becomes LF.
    Slot(PM_CAPTURE);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    EXPECT_EQ(t->castat, 2);
    PrintBytes("via\r\n");
    setprint(t, PR_OPEN);  // pauses the capture
    EXPECT_EQ(t->castat, 1);
    setprint(t, PR_CLOSED);
    EXPECT_EQ(t->castat, 0);
    EXPECT_EQ(ReadFile(dir / "cap.txt"), "via\n");
}

TEST_F(Print, ScreenDestinationLeavesTheBufferAlone)
{
    FillLines();
    // Printed bytes and a screen print both leave the cursor position and the screen text as they
    // were.
    Slot(PM_SCREEN);
    int line = t->vdestline, col = t->vdestcol;
    setprint(t, PR_PRINTING);
    PrintBytes("zz\r\n");
    setprint(t, PR_CLOSED);
    prscreen(t);
    EXPECT_EQ(t->vdestline, line);
    EXPECT_EQ(t->vdestcol, col);
    EXPECT_EQ(tes_line_text(t, 0), "L0");
}

// ---------------------------------------------------------------------------
// Files

TEST_F(Print, NumberedNameSkipsExistingFiles)
{
    WriteFile(dir / "capt00.fil", "zero");
    WriteFile(dir / "capt01.fil", "one");
    // capt00 and capt01 exist, so the # takes the next free number, 02, and both existing files
    // keep their content; rcafile holds the full path chosen.
    Capture(PM_FILE, 0, "capt#.fil");
    ASSERT_EQ(setcapt(t, 2), 0);
    EXPECT_EQ(std::string(lgetstr(t->rcafile)), (dir / "capt02.fil").string());
    Feed("hello");
    setcapt(t, 0);
    EXPECT_EQ(ReadFile(dir / "capt02.fil"), "hello");
    EXPECT_EQ(ReadFile(dir / "capt00.fil"), "zero");
    EXPECT_EQ(ReadFile(dir / "capt01.fil"), "one");
}

TEST_F(Print, NumberingGivesUpInsteadOfSearchingForever)
{
    // Every name from c00 to c9999 exists; setcapt returns 1 and leaves the capture off instead of
    // searching on.
    for (int i = 0; i < 10000; i++) {
        char name[32];
        snprintf(name, sizeof name, "c%02d", i);
        int fd = open((dir / name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Capture(PM_FILE, 0, "c#");
    EXPECT_EQ(setcapt(t, 2), 1);
    EXPECT_EQ(lasterror(), 1126);
    EXPECT_EQ(t->castat, 0);
}

TEST_F(Print, NameIsCutAtParenthesis)
{
    // Everything from the opening parenthesis on is dropped from the name, so "out.txt(lp0)"
    // writes out.txt.
    Slot(PM_FILE, PRF_APPEND, "out.txt(lp0)");
    setprint(t, PR_TRANSPARENT);
    PrintBytes("p");
    setprint(t, PR_CLOSED);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "p");
}

TEST_F(Print, NewFileIsPrivate)
{
    // A new file is created with mode 0600, and creating it reports no error.
    Slot(PM_FILE, 0, "new.txt");
    setprint(t, PR_PRINTING);
    setprint(t, PR_CLOSED);
    struct stat st;
    ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(lasterror(), 0);
}

struct ExistingCase {
    const char* name;
    int flags;
    int error;         // reported on opening
    const char* want;  // the file afterwards
};

class PrintExisting : public Print, public testing::WithParamInterface<ExistingCase> {};

TEST_P(PrintExisting, OnlyOverwriteTruncates)
{
    // With flags 0 the existing file is appended to but error 1125 is reported while the open
    // still succeeds; APPEND appends quietly, OVERWRITE alone truncates, and with both set the
    // file is appended to.
    WriteFile(dir / "old.txt", "old\n");
    Slot(PM_FILE, GetParam().flags, "old.txt");
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    EXPECT_EQ(lasterror(), GetParam().error);
    PrintBytes("new\r\n");
    setprint(t, PR_CLOSED);
    EXPECT_EQ(ReadFile(dir / "old.txt"), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Flags, PrintExisting,
                         testing::Values(ExistingCase{"Neither", 0, 1125, "old\nnew\n"},
                                         ExistingCase{"Append", PRF_APPEND, 0, "old\nnew\n"},
                                         ExistingCase{"Overwrite", PRF_OVERWRITE, 0, "new\n"},
                                         ExistingCase{"Both", PRF_APPEND | PRF_OVERWRITE, 0, "old\nnew\n"}),
                         [](const testing::TestParamInfo<ExistingCase>& info) { return std::string(info.param.name); });

TEST_F(Print, SymbolicLinkIsNeverFollowed)
{
    // A link to an existing file and a dangling link are each refused under all three flags; the
    // target keeps its content and the missing target is never created.
    WriteFile(dir / "target", "secret\n");
    fs::create_symlink(dir / "target", dir / "link.txt");
    fs::create_symlink(dir / "absent", dir / "dangling.txt");
    for (int flags : {0, int{PRF_APPEND}, int{PRF_OVERWRITE}}) {
        clearerror();
        Capture(PM_FILE, flags, "link.txt");
        EXPECT_EQ(setcapt(t, 2), 1) << flags;
        EXPECT_EQ(lasterror(), 1126) << flags;
        Slot(PM_FILE, flags, "link.txt");
        EXPECT_EQ(setprint(t, PR_PRINTING), 1) << flags;
        Slot(PM_FILE, flags, "dangling.txt");
        EXPECT_EQ(setprint(t, PR_PRINTING), 1) << flags;
    }
    EXPECT_EQ(ReadFile(dir / "target"), "secret\n");
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(Print, RelativeNameWithoutDirectoryIsRefused)
{
    // With no prdir, relative names are refused for both capture and print instead of being made
    // in the working directory, which stays empty; the old directory is restored at the end.
    lfreestr(&t->prdir);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    fs::create_directory(dir / "cwd");
    ASSERT_EQ(chdir((dir / "cwd").c_str()), 0);
    Capture(PM_FILE, 0, "capt#.fil");
    EXPECT_EQ(setcapt(t, 2), 1);
    EXPECT_EQ(lasterror(), 1126);
    Slot(PM_FILE, PRF_OVERWRITE, "pr.txt");
    EXPECT_EQ(setprint(t, PR_PRINTING), 1);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    EXPECT_TRUE(fs::is_empty(dir / "cwd"));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(Print, AbsoluteNameNeedsNoDirectory)
{
    // An absolute name opens even without prdir.
    lfreestr(&t->prdir);
    std::string path = (dir / "abs.txt").string();
    Slot(PM_FILE, PRF_OVERWRITE, path.c_str());
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("a");
    setprint(t, PR_CLOSED);
    EXPECT_EQ(ReadFile(path), "a");
}

TEST_F(Print, FormFeedOnCloseWhenAsked)
{
    printer_data& p = Slot(PM_FILE, PRF_OVERWRITE, "ff.txt");
    // PRS_FORMFEED writes a form feed when the file closes; with OVERWRITE that happens at the end
    // of each print, so the file already holds "x\f".
    p.prsettype = PRS_FORMFEED;
    setprint(t, PR_TRANSPARENT);
    PrintBytes("x");
    setprint(t, PR_OPEN);  // overwrite: closed after each print
    EXPECT_EQ(p.prstat, PR_CLOSED);
    EXPECT_EQ(ReadFile(dir / "ff.txt"), "x\f");
}

TEST_F(Print, EndOfPrintKeepsAFileOpenUnlessFlushingEachWrite)
{
    // With APPEND alone the file stays open across prints and is flushed at each end; PRF_FLUSH,
    // set before the second end, makes that end close it.
    printer_data& p = Slot(PM_FILE, PRF_APPEND, "keep.txt");
    setprint(t, PR_TRANSPARENT);
    PrintBytes("a");
    setprint(t, PR_OPEN);
    EXPECT_EQ(p.prstat, PR_OPEN);
    EXPECT_EQ(ReadFile(dir / "keep.txt"), "a");  // flushed at the end of the print
    setprint(t, PR_TRANSPARENT);
    PrintBytes("b");
    p.prflags |= PRF_FLUSH;
    setprint(t, PR_OPEN);
    EXPECT_EQ(p.prstat, PR_CLOSED);
    EXPECT_EQ(ReadFile(dir / "keep.txt"), "ab");
}

TEST_F(Print, AnotherSlotTakesOverTheStream)
{
    // Slot 0 ends its print with its file still open; once slot 2 prints, slot 0 is expected to be
    // closed and each file to hold only its own byte.
    t->current_printer = 0;
    Slot(PM_FILE, PRF_APPEND, "zero.txt");
    setprint(t, PR_TRANSPARENT);
    PrintBytes("0");
    setprint(t, PR_OPEN);
    t->current_printer = 2;
    Slot(PM_FILE, PRF_APPEND, "two.txt");
    setprint(t, PR_TRANSPARENT);
    PrintBytes("2");
    setprint(t, PR_CLOSED);
    EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED);
    EXPECT_EQ(ReadFile(dir / "zero.txt"), "0");
    EXPECT_EQ(ReadFile(dir / "two.txt"), "2");
}

TEST_F(Print, SlotOutOfRangeDoesNothing)
{
    // 6 and -1 name no slot: setprint returns 0, tprint and prscreen do nothing, and 0 is restored
    // for TearDown.
    t->current_printer = 6;
    EXPECT_EQ(setprint(t, PR_PRINTING), 0);
    tprint(t, 'x');
    prscreen(t);
    t->current_printer = -1;
    EXPECT_EQ(setprint(t, PR_PRINTING), 0);
    t->current_printer = 0;
}

// ---------------------------------------------------------------------------
// Spooler

TEST_F(Print, SpoolerRunsWithoutAShell)
{
    // "$HOME" and ";" reach the command as they are: no shell expands them.
    std::string out = (dir / "out$HOME").string();
    // The command is split into words and run directly, so $HOME stays literal in the file name;
    // dd receives the printed bytes with CR LF kept.
    lsetstr(&t->spooler, ("dd of=" + out + " status=none").c_str());
    Slot(PM_SPOOLER);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    PrintBytes("line\r\n");
    setprint(t, PR_CLOSED);
    EXPECT_EQ(lasterror(), 0);
    EXPECT_EQ(ReadFile(out), "line\r\n");
}

TEST_F(Print, SpoolerCapture)
{
    std::string out = (dir / "cap.out").string();
    // Two spaces and a tab still separate the words. rcafile then shows the spooler command, and
    // the capture drops CR from what it sends.
    lsetstr(&t->spooler, ("dd  of=" + out + "\tstatus=none").c_str());
    Capture(PM_SPOOLER, 0, nullptr);
    ASSERT_EQ(setcapt(t, 2), 0);
    EXPECT_STREQ(lgetstr(t->rcafile), lgetstr(t->spooler));
    Feed("ab\r\n");
    setcapt(t, 0);
    EXPECT_EQ(ReadFile(out), "ab\n");
}

TEST_F(Print, SpoolerThatCannotStart)
{
    // A missing absolute path, an unknown name, a relative path, an empty command and a blank one
    // each fail to start: 1 returned, error 1129, slot closed, no stream.
    for (const char* cmd : {"/nonexistent/spooler", "no-such-spooler-command-here", "./dd of=x", "", "   "}) {
        clearerror();
        lsetstr(&t->spooler, cmd);
        Slot(PM_SPOOLER);
        EXPECT_EQ(setprint(t, PR_PRINTING), 1) << cmd;
        EXPECT_EQ(lasterror(), 1129) << cmd;
        EXPECT_EQ(t->pr_data[0].prstat, PR_CLOSED) << cmd;
        EXPECT_EQ(t->pfp, nullptr);
    }
    // Having no spooler command at all is refused as well.
    lfreestr(&t->spooler);
    EXPECT_EQ(setprint(t, PR_PRINTING), 1);
}

TEST_F(Print, SpoolerCommandLineTooLongIsRefused)
{
    std::string cmd = "dd";
    // dd with 100 more words is refused before anything starts, with the same error as a command
    // that cannot start.
    for (int i = 0; i < 100; i++) cmd += " x";
    lsetstr(&t->spooler, cmd.c_str());
    Slot(PM_SPOOLER);
    EXPECT_EQ(setprint(t, PR_PRINTING), 1);
    EXPECT_EQ(lasterror(), 1129);
}

TEST_F(Print, SpoolerThatFailsIsReportedOnClose)
{
    lsetstr(&t->spooler, "false");
    // false exits at once; PRF_FLUSH pushes each byte to the pipe right away, and 70000 bytes are
    // enough to fill a full pipe buffer, so the writes meet the closed pipe. The failure shows as
    // error 1130 on close.
    Slot(PM_SPOOLER, PRF_FLUSH);
    ASSERT_EQ(setprint(t, PR_TRANSPARENT), 0);
    usleep(200 * 1000);  // the command has exited: writes now meet a closed pipe
    // The process survives writing to the closed pipe (no SIGPIPE death).
    for (int i = 0; i < 70000; i++) tprint(t, 'x');
    setprint(t, PR_CLOSED);
    EXPECT_EQ(lasterror(), 1130);
}

TEST_F(Print, SessionEndClosesTheSpooler)
{
    std::string out = (dir / "end.out").string();
    // Session end closes the spooler pipe, so dd gets all the bytes and writes them out.
    lsetstr(&t->spooler, ("dd of=" + out + " status=none").c_str());
    Slot(PM_SPOOLER);
    setprint(t, PR_TRANSPARENT);
    PrintBytes("bye");
    tes_close(s);
    s = nullptr;
    EXPECT_EQ(ReadFile(out), "bye");
}

// ---------------------------------------------------------------------------
// Capture

struct CaptureCase {
    const char* name;
    int flags;
    // 1 clears the top bit of each received byte before the capture sees it.
    int maskpar;
    std::string in;
    std::string want;
};

class PrintCapture : public Print, public testing::WithParamInterface<CaptureCase> {};

TEST_P(PrintCapture, BytesReachingTheFile)
{
    // Text drops CR, NUL and DEL but keeps 0xC1; Binary keeps every byte; Parity turns 0xC1 into A
    // and 0xE2 into b; Names writes each byte as chname spells it.
    Capture(PM_FILE, GetParam().flags | PRF_OVERWRITE, "cap.txt");
    t->maskpar = GetParam().maskpar;
    ASSERT_EQ(setcapt(t, 2), 0);
    Feed(GetParam().in);
    setcapt(t, 0);
    EXPECT_EQ(ReadFile(dir / "cap.txt"), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PrintCapture,
    testing::Values(CaptureCase{"Text", 0, 0, std::string("a\r\n\0b\x7f\xc1", 7), "a\nb\xc1"},
                    CaptureCase{"Binary", PRF_BINARY, 0, std::string("a\r\n\0b\x7f", 6), std::string("a\r\n\0b\x7f", 6)},
                    CaptureCase{"Parity", 0, 1, "\xc1\xe2", "Ab"},
                    CaptureCase{"Names", PRF_NAMES, 0, std::string("\x1b[A\x9b\r\0\x7f\xff", 8),
                                "<ESC>[A+<ESC><CR><NUL><DEL>+<DEL>"}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(Print, CapturePauseAndResume)
{
    Capture(PM_FILE, PRF_OVERWRITE, "cap.txt");
    ASSERT_EQ(setcapt(t, 2), 0);
    Feed("one");
    setcapt(t, 1);
    // Bytes received while the capture is paused are lost, not kept back.
    Feed("lost");
    setcapt(t, 2);
    Feed("two");
    setcapt(t, 0);
    EXPECT_EQ(ReadFile(dir / "cap.txt"), "onetwo");
}

TEST_F(Print, CaptureSkipsWhatAPrinterTakes)
{
    Capture(PM_FILE, PRF_OVERWRITE, "cap.txt");
    Slot(PM_NONE);
    ASSERT_EQ(setcapt(t, 2), 0);
    Feed("a");
    // A byte a slot takes as host data (b) skips the capture; once the print ends, capturing goes
    // on with c.
    setprint(t, PR_TRANSPARENT);
    Feed("b");
    setprint(t, PR_OPEN);
    Feed("c");
    setcapt(t, 0);
    EXPECT_EQ(ReadFile(dir / "cap.txt"), "ac");
}

TEST_F(Print, CaptureWithoutModeDoesNothing)
{
    // With destination none, setcapt returns 0 but the capture stays off and no file is made.
    Capture(PM_NONE, 0, "cap.txt");
    EXPECT_EQ(setcapt(t, 2), 0);
    EXPECT_EQ(t->castat, 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Print, CaptureToThePrintJob)
{
    Capture(PM_PRINTJOB, 0, nullptr);
    ASSERT_EQ(setcapt(t, 2), 0);
    Feed("job\r\n");
    // Pausing a capture that goes to the print job ends the job and leaves castat 0, not 1.
    setcapt(t, 1);  // pausing ends the job
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(t->castat, 0);
    EXPECT_EQ(g_job.data, "job\n");
}

TEST_F(Print, SessionEndClosesTheCapture)
{
    Capture(PM_FILE, PRF_OVERWRITE, "cap.txt");
    ASSERT_EQ(setcapt(t, 2), 0);
    Feed("kept");
    tes_close(s);
    // Cleared so TearDown does not close the session again; the close has already flushed and
    // closed the file.
    s = nullptr;
    EXPECT_EQ(ReadFile(dir / "cap.txt"), "kept");
}

// ---------------------------------------------------------------------------
// Host-started printing through the VT320 parser

class HostPrint : public testing::Test {
protected:
    void SetUp() override
    {
        TesConfig c;
        tes_defaults(&c);
        // VT320 so the parser acts on the print controller (CSI 5 i, CSI 4 i) and on automatic
        // printing sequences.
        c.emode = EM_VT320;
        c.lines = 4;
        c.cols = 10;
        std::string err;
        s = tes_open(c, &err);
        ASSERT_NE(s, nullptr) << err;
        t = s->lpte;
        g_job = FakeJob();
        TeSetPrintJobHooks(&kHooks);
    }
    void TearDown() override
    {
        tes_close(s);
        TeSetPrintJobHooks(nullptr);
    }
    void Feed(const std::string& bytes) { tes_feed(s, bytes.data(), bytes.size()); }
    TeSession* s = nullptr;
    LPTE t = nullptr;
};

TEST_F(HostPrint, IgnoreDestinationStillTakesTheDataOffTheScreen)
{
    ASSERT_EQ(t->pr_data[0].prmode, PM_NONE);
    // CSI 5 i starts the print controller and CSI 4 i ends it: even with destination none, the
    // bytes between them never reach the screen, and the slot stays PR_OPEN.
    Feed("\x1b[5iHIDDEN\x1b[4ishown");
    EXPECT_EQ(tes_line_text(t, 0), "shown");
    EXPECT_EQ(t->pr_data[0].prstat, PR_OPEN);
}

// Each print of the print controller comes out as its own job as soon as
// the host ends it.
TEST_F(HostPrint, PrintControllerPrintsEachPrintAsItEnds)
{
    t->pr_data[0].prmode = PM_PRINTJOB;
    Feed("\x1b[5iAB\r\n\x1b[4i");
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.jobs, std::vector<std::string>{"AB\r\n"});
    Feed("\x1b[5iC\x1b[4i");
    EXPECT_FALSE(g_job.open);
    EXPECT_EQ(g_job.jobs, (std::vector<std::string>{"AB\r\n", "C"}));
    EXPECT_EQ(tes_line_text(t, 0), "");
}

// Automatic printing keeps one job across its lines, and prints of the
// print controller meanwhile join it; turning automatic printing off (ANSI
// CSI ? 4 i, VT52 ESC _) ends the job.
TEST_F(HostPrint, AutoPrintKeepsOneJobUntilItIsTurnedOff)
{
    // ANSI turns automatic printing on with CSI ? 5 i; VT52 first switches to VT52 mode (CSI ? 2
    // l) and then sends ESC ^.
    struct Case {
        const char* what;
        const char* on;
        const char* off;
        const char* print;  // a print of the print controller, "" when none
        const char* printed;
    } cases[] = {
        {"ANSI", "\x1b[?5i", "\x1b[?4i", "\x1b[5iC\x1b[4i", "one       \r\nCtwo       \r\n"},
        {"VT52", "\x1b[?2l\x1b^", "\x1b_", "", "one       \r\ntwo       \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        t->pr_data[0].prmode = PM_PRINTJOB;
        Feed(c.on);
        Feed("one\r\n");
        // A print-controller print joins the open job between the lines, which is why the ANSI
        // case expects "C" just before "two".
        Feed(c.print);
        Feed("two\r\n");
        EXPECT_TRUE(g_job.open);
        Feed(c.off);
        EXPECT_FALSE(g_job.open);
        // Sent after the job was turned off, so it is not printed: `jobs` still holds only one
        // entry.
        Feed("three\r\n");
        EXPECT_EQ(g_job.jobs, std::vector<std::string>{c.printed});
        EXPECT_EQ(t->_prauto, 0);
    }
}

// ---------------------------------------------------------------------------
// Small pieces

TEST(PrintNames, PrintableNames)
{
    struct {
        int byte;
        const char* name;
    } cases[] = {{0, "<NUL>"}, {9, "<TAB>"}, {17, "<XON>"},  {25, "<EOM>"},    {31, "<US>"},  {' ', " "},
                 {'~', "~"},   {127, "<DEL>"}, {128, "+<NUL>"}, {0x9B, "+<ESC>"}, {0xC1, "+A"}, {0x1FF, "+<DEL>"}};
    for (const auto& c : cases) {
        char out[8];
        // An 8-byte buffer, as the header asks; the length returned must match the name's strlen.
        int n = chname(c.byte, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.byte;
        EXPECT_EQ(n, static_cast<int>(strlen(c.name)));
    }
}

TEST_F(Print, NumberSubstitution)
{
    char out[64];
    // restart 1 starts counting again at 0; restart 0 uses nextno as it stands, and each
    // substitution moves it on by one: 00, then 01, and nextno 123 gives n123.
    EXPECT_EQ(_te_macsub(t, "capt#.fil", out, sizeof out, 2, 1), 1);
    EXPECT_STREQ(out, "capt00.fil");
    EXPECT_EQ(_te_macsub(t, "capt#.fil", out, sizeof out, 2, 0), 1);
    EXPECT_STREQ(out, "capt01.fil");
    // With 2 digits, "a###b#" gives a000b00: the run of three # becomes three digits, the lone #
    // two, and both carry the same number.
    EXPECT_EQ(_te_macsub(t, "a###b#", out, sizeof out, 2, 1), 1);
    EXPECT_STREQ(out, "a000b00");
    EXPECT_EQ(_te_macsub(t, "x#", out, sizeof out, 4, 0), 1);
    EXPECT_STREQ(out, "x0001");
    // 0 when the pattern has no # and is copied as it is.
    EXPECT_EQ(_te_macsub(t, "plain", out, sizeof out, 2, 1), 0);
    EXPECT_STREQ(out, "plain");
    t->nextno = 123;
    EXPECT_EQ(_te_macsub(t, "n#", out, sizeof out, 2, 0), 1);
    EXPECT_STREQ(out, "n123");
    // Output that does not fit is cut, always terminated.
    char small[5];
    // Output is cut to fit and always terminated: 5 bytes hold four characters plus the NUL.
    EXPECT_EQ(_te_macsub(t, "abc####", small, sizeof small, 2, 1), 1);
    EXPECT_STREQ(small, "abc0");
    EXPECT_EQ(_te_macsub(t, "abcdefgh", small, sizeof small, 2, 1), 0);
    EXPECT_STREQ(small, "abcd");
}

TEST_F(Print, AuxiliaryPortBits)
{
    struct {
        int before, bits, after;
    } cases[] = {{0, 0x1, 0x1}, {0x1, 0x2, 0x0}, {0, 0x4, 0x4}, {0x5, 0x8, 0x1}, {0x5, 0xA, 0x0}, {0x0, 0x5, 0x5}};
    for (const auto& c : cases) {
        t->auxmode = c.before;
        EXPECT_EQ(setaux(t, c.bits), c.after);
        EXPECT_EQ(t->auxmode, c.after);
    }
}

}  // namespace
