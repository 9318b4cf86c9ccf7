// The program block: the application object, the title and the windows, the message loop.
#include "app/Program.h"
#include "ui/Forms.h"

int main(int argc, char** argv) {
    kadrograf::TApplication app(argc, argv);
    kadrograf::InitProgram(app);
    return app.Run();
}
