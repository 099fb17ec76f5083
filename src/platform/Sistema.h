#pragma once
// Known folders of the program and of the user.
#include <QString>

namespace plataforma {

// The folder of the program's executable, without a final separator.
QString CarpetaPrograma();
// Full path of the program's executable.
QString RutaPrograma();
// The folder for the program's preferences (XDG config), created on demand.
QString CarpetaConfiguracion();

} // namespace plataforma
