// Everything of the host's engine interface in one include.
#pragma once

#include "rc/unreal/array.hpp"
#include "rc/unreal/globals.hpp"
#include "rc/unreal/hooks.hpp"
#include "rc/unreal/memory.hpp"
#include "rc/unreal/name.hpp"
#include "rc/unreal/object.hpp"
#include "rc/unreal/object_array.hpp"
#include "rc/unreal/script_frame.hpp"
#include "rc/unreal/version.hpp"
#include "rc/unreal/weak_object_ptr.hpp"
