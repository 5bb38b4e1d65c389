#pragma once

// The outcome of joining a class room (0 all joined; 1 to 5 which join failed).
enum eJoinStateResult : int {};
