#include "app/CommandLine.h"
#include "app/VantorelApp.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // Help, version and registration run without a display. Anything else is
    // read again after Qt has taken its own options (-platform, -style ...).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (const CCommandLineInfo info = ParseCommandLine(args); RunsWithoutWindows(info.action)) {
        QCoreApplication app(argc, argv);
        return RunWithoutWindows(info);
    }
    CVantorelApp app(argc, argv);
    if (!app.InitInstance(app.arguments().mid(1)))
        return app.ExitCode();
    return app.exec();
}
