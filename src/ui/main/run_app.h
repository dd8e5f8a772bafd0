#pragma once
// Program entry of the desktop window.
namespace qorvel::ui {
int run_app(int argc, char** argv);
}
