/*
 * Turns the argument list into one action with its files, and carries out the actions that need no
 * window. ParseCommandLine sorts each argument through SwitchOf, lets the print switches take
 * their operands from the arguments that follow, and checks the chosen action against the number
 * of files once all are read. A bad command line is not printed here but handed back as
 * Action::Invalid with the reason in strError. RunWithoutWindows is meant for an info whose action
 * passes RunsWithoutWindows.
 */
#include "app/CommandLine.h"

#include "app/Registration.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using Action = CCommandLineInfo::Action;

enum class Switch { None, Print, PrintTo, PrintToPdf, Register, Unregister, NoDocument, Help, Version };

struct CSwitchName
{
    const char* pszName;
    Switch kind;
};

// Regserver and Unregserver are the older spellings of the two registration
// switches.
const CSwitchName s_switches[] = {
    {"p", Switch::Print},
    {"pt", Switch::PrintTo},
    {"print-to-pdf", Switch::PrintToPdf},
    {"register", Switch::Register},
    {"regserver", Switch::Register},
    {"unregister", Switch::Unregister},
    {"unregserver", Switch::Unregister},
    {"embedding", Switch::NoDocument},
    {"automation", Switch::NoDocument},
    {"dde", Switch::NoDocument},
    {"help", Switch::Help},
    {"h", Switch::Help},
    {"version", Switch::Version},
};

// Strips one prefix and compares the whole remaining name. None covers both a plain argument and
// an unknown switch, so the caller has to tell them apart: "/home/a.vtl" becomes "home/a.vtl",
// matches nothing and ends up as a path.
Switch SwitchOf(const QString& arg)
{
    QStringView name(arg);
    // The two dashes must be tested before the single one, or "--help" would be looked up as
    // "-help" and not found.
    if (name.startsWith(u"--"))
        name = name.mid(2);
    else if (name.startsWith(u'-') || name.startsWith(u'/'))
        name = name.mid(1);
    else
        return Switch::None;
    for (const CSwitchName& entry : s_switches) {
        if (name.compare(QLatin1StringView(entry.pszName), Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return Switch::None;
}

void WriteText(FILE* pFile, const QString& strText)
{
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // for the whole fputs call.
    std::fputs(strText.toLocal8Bit().constData(), pFile);
}

} // namespace

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    auto invalid = [&info](const QString& strError) {
        info.action = Action::Invalid;
        info.strError = strError;
        return info;
    };
    // Two switches that ask for different things cannot both be done.
    auto setAction = [&info](Action action) {
        // FileNew is the starting value and counts as nothing chosen yet. Repeating the same
        // switch passes here; "/p a /p b" is refused only after the loop, for having two files.
        if (info.action != Action::FileNew && info.action != action)
            return false;
        info.action = action;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const qsizetype nLeft = args.size() - i - 1;
        // Stays true for an argument that chooses no action, so the check below the switch lets it
        // through.
        bool bSet = true;
        switch (SwitchOf(arg)) {
        case Switch::Help:
            // Drops whatever was gathered and leaves later arguments unread, so "/p a.vtl --help"
            // shows the help. An error in an earlier argument has already returned by then.
            info = {};
            info.action = Action::ShowHelp;
            return info;
        case Switch::Version:
            info = {};
            info.action = Action::ShowVersion;
            return info;
        case Switch::Print:
            if (nLeft < 1)
                return invalid(QStringLiteral("%1 needs a file to print.").arg(arg));
            bSet = setAction(Action::FilePrint);
            // Stepping i past the operand keeps it from being examined as a switch itself: "/p
            // -x.vtl" prints the file -x.vtl.
            info.files.append(args[++i]);
            break;
        case Switch::PrintTo:
            if (nLeft < 2)
                return invalid(QStringLiteral("%1 needs a file to print and a printer.").arg(arg));
            bSet = setAction(Action::FilePrintTo);
            info.files.append(args[i + 1]);
            info.strPrinter = args[i + 2];
            i += 2;
            break;
        case Switch::PrintToPdf:
            if (nLeft < 2)
                return invalid(QStringLiteral("%1 needs a file and the PDF to write.").arg(arg));
            bSet = setAction(Action::PrintToPdf);
            info.files.append(args[i + 1]);
            info.strPdfPath = args[i + 2];
            i += 2;
            break;
        case Switch::Register:
            bSet = setAction(Action::Register);
            break;
        case Switch::Unregister:
            bSet = setAction(Action::Unregister);
            break;
        case Switch::NoDocument:
            bSet = setAction(Action::FileNothing);
            break;
        case Switch::None:
            // SwitchOf gives None for a bare "--" too, since the name left after the prefix is
            // empty. The inner loop runs i to the end, which also ends the outer loop.
            if (arg == u"--") {
                // Everything after it is a file, even if it starts with a dash.
                for (++i; i < args.size(); ++i)
                    info.files.append(args[i]);
            } else if (arg.startsWith(u'-') && arg.size() > 1) {
                // Only a dash makes an unknown name an error. A lone "-" and anything unknown that
                // begins with "/" are taken as files.
                return invalid(QStringLiteral("Unknown option %1.").arg(arg));
            } else {
                info.files.append(arg);
            }
            break;
        }
        if (!bSet)
            return invalid(QStringLiteral("%1 cannot be combined with the switches before it.").arg(arg));
    }
    switch (info.action) {
    case Action::FileNew:
    case Action::FileNothing:
        // Files outweigh a switch that asks for no document: "/dde a.vtl" opens a.vtl.
        if (!info.files.isEmpty())
            info.action = Action::FileOpen;
        break;
    case Action::FilePrint:
    case Action::FilePrintTo:
    case Action::PrintToPdf:
        // The switch's own operand is already in the list, so a stray file before or after it
        // makes two: "a.vtl /p b.vtl" is refused.
        if (info.files.size() != 1)
            return invalid(QStringLiteral("Printing takes exactly one file."));
        break;
    case Action::Register:
    case Action::Unregister:
        if (!info.files.isEmpty())
            return invalid(QStringLiteral("Registering takes no file."));
        break;
    default:
        break;
    }
    return info;
}

bool RunsWithoutWindows(CCommandLineInfo::Action action)
{
    return action == Action::ShowHelp || action == Action::ShowVersion || action == Action::Register
           || action == Action::Unregister;
}

int RunWithoutWindows(const CCommandLineInfo& info)
{
    switch (info.action) {
    case Action::ShowHelp:
        WriteText(stdout, CommandLineHelp());
        return 0;
    case Action::ShowVersion:
        WriteText(stdout, CommandLineVersion());
        return 0;
    case Action::Register:
    case Action::Unregister: {
        QStringList report;
        QString strError;
        const QString dataHome = UserDataHome();
        // applicationFilePath needs a QCoreApplication object to exist, so one must be created
        // before a Register action gets here.
        const bool bOk = info.action == Action::Register
                             ? RegisterForUser(dataHome, QCoreApplication::applicationFilePath(), report, strError)
                             : UnregisterForUser(dataHome, report, strError);
        // Written before the result is looked at, so the lines gathered up to a failure still
        // reach stdout; the error itself goes to stderr.
        for (const QString& line : report)
            WriteText(stdout, line + u'\n');
        if (!bOk)
            WriteText(stderr, QStringLiteral("vantorel: %1\n").arg(strError));
        return bOk ? 0 : 1;
    }
    // Invalid and the actions that need a window land here, with the status the help text gives
    // for a command line that cannot be understood.
    default:
        return 2;
    }
}

QString CommandLineHelp()
{
    return QStringLiteral(
        "Usage: vantorel [SWITCH]... [FILE]...\n"
        "Edit outlines of titled items as charts or lists.\n"
        "\n"
        "With no FILE, a new document opens; with FILEs, each of them opens.\n"
        "\n"
        "  /p FILE                 print FILE on the default printer and end\n"
        "  /pt FILE PRINTER        print FILE on PRINTER and end\n"
        "  --print-to-pdf FILE OUT write the printed page of FILE to OUT and end\n"
        "  /Register               install the desktop entry, the icons and the .vtl file\n"
        "                          type for the current user, then end\n"
        "  /Unregister             remove what /Register installed, then end\n"
        "  /Embedding, /Automation, /dde\n"
        "                          start without a new document\n"
        "  --                      take every later argument as a FILE\n"
        "  -h, --help              show this help and end\n"
        "  --version               show the version and end\n"
        "\n"
        "Every switch may begin with \"/\", \"-\" or \"--\" (--register, -pt, /VERSION)\n"
        "and is matched without regard to case. An argument beginning with \"/\"\n"
        "that is not exactly a switch is a path.\n"
        "\n"
        "Exit status: 0 on success, 1 when a file, a printer or the registration\n"
        "fails, 2 for a command line that cannot be understood.\n");
}

QString CommandLineVersion()
{
    // QStringLiteral works on a literal at compile time, so VANTOREL_VERSION must be a macro that
    // expands to a quoted string.
    return QStringLiteral("vantorel (Vantorel) %1\n").arg(QStringLiteral(VANTOREL_VERSION));
}
