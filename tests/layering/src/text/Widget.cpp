// A text source that includes Qt: the layering check must reject it.
#include "model/Tables.h"
#include "text/NumberText.h"

#include <QWidget>
#include <string>
