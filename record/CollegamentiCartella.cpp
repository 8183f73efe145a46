#include "record/CollegamentiCartella.h"
#include "core/Apertura.h"
#include "record/FrmPatologieCIM.h"

void CollegaCartellaClinica()
{
    RegistraSelettorePatologiaCIM(&ScegliPatologiaCIM);
}
