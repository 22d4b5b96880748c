// Umbrella header of this host component: AcRx classes, the drawing database
// (AcDb), colours (AcCm), the document lock (AcAx) and the host heap.
// Plug-in code includes it through arx.h and compiles as C++14.
#pragma once
#include "db/rx_object.h"
#include "db/db_object_id.h"
#include "db/db_object.h"
#include "db/cm_color.h"
#include "db/db_entity.h"
#include "db/db_curve.h"
#include "db/db_database.h"
#include "db/db_symbol_table.h"
#include "db/db_dictionary.h"
#include "db/ax_doc_lock.h"
#include "db/ent_line.h"
#include "db/ent_circle.h"
#include "db/ent_arc.h"
#include "db/ent_ellipse.h"
#include "db/ent_spline.h"
#include "db/ent_polyline.h"
