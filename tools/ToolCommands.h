#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The subcommands of vantorel-tool. Each is one function in a file of its
// own; adding a command means declaring its function here, adding one row to
// the table in ToolMain.cpp and its file to CMakeLists.txt.

// Exit statuses of every command.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1; // the document could not be read or written
constexpr int kExitUsage = 2;   // wrong arguments: the dispatcher prints the usage

struct CToolCommand
{
    const char* pszName;
    const char* pszArguments; // as the usage text shows them
    const char* pszSummary;
    // Gets the arguments after the command's name.
    int (*pfnRun)(const QStringList& args);
};

// Every command, in the order of the usage text.
std::span<const CToolCommand> GetToolCommands();

int RunDump(const QStringList& args);
int RunNew(const QStringList& args);
int RunConvert(const QStringList& args);
int RunLayout(const QStringList& args);
int RunExport(const QStringList& args);
int RunImport(const QStringList& args);

// Writes one line to standard error, in UTF-8.
void PrintError(const QString& strText);
