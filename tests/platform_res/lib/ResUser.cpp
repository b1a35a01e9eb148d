// A static library that carries resources to the programs that link it.
#include "platform/res/Resources.h"

bool ResUserSeesPlainText() { return platform::res::FindResource("plain.txt").has_value(); }
