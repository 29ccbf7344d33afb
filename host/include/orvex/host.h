// Everything a vessel module includes from the host.
#pragma once

#include <orvex/types.h>
#include <orvex/keys.h>
#include <orvex/records.h>
#include <orvex/vessel.h>
#include <orvex/oapi.h>
#include <orvex/module.h>
#include <orvex/module_instance.h>
#include <orvex/vessel_roster.h>
