/*
 * Passes the process arguments to run_app and returns its result.
 */
namespace qorvel::ui {
int run_app(int argc, char** argv);
}

int main(int argc, char** argv) { return qorvel::ui::run_app(argc, argv); }
