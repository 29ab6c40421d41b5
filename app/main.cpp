#include "app/VantorelApp.h"

int main(int argc, char* argv[])
{
    CVantorelApp app(argc, argv);
    if (!app.InitInstance(app.arguments().mid(1)))
        return app.ExitCode();
    return app.exec();
}
