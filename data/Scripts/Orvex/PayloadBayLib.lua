-- What the payload-bay scripts share: the focus orbiter, its lines, the switches of the payload-bay door
-- panel, panel A6 and panel A8 at the RMS work station, and the arm's joint drive. Loaded with
-- require("Scripts.Orvex.PayloadBayLib"), which runs it once and hands out this table.
local bay = {}

bay.orbiter = vessel.get_focusinterface()
if bay.orbiter == nil then error("the payload-bay job needs a focus vessel") end
if not vc_position(9) then error("the RMS work station cannot be loaded") end

function bay.line(bundle, n) return (select(n + 1, bay.orbiter:read_discrete(bundle))) or 0 end
function bay.set(bundle, n) return bay.line(bundle, n) > 4.7 end

function bay.log(what) log(string.format("PayloadBay: %s at %.1f s", what, simt())) end

-- Waits in steps of one second until done() holds, then logs what happened.
function bay.wait_for(what, seconds, done)
  local waited = 0
  while not done() do
    if waited >= seconds then error(what .. " did not happen within " .. seconds .. " s") end
    wait(1)
    waited = waited + 1
  end
  bay.log(what)
end

-- The payload-bay door panel (area 100): u of each switch, v of the up and down halves of its row.
local BAY = 100
local ROW = {{0.15, 0.22}, {0.5, 0.57}, {0.82, 0.9}}
function bay.door_switch(u, row, up) vc_click(BAY, u, ROW[row][up and 1 or 2]) end
bay.DOOR_ENABLE = {0.2, 0.35}
bay.MECH_POWER = {0.5, 0.65}
bay.DOOR = 0.19
bay.RADIATOR_LATCH = {0.345, 0.5}
bay.RADIATOR = {0.66, 0.82}

-- Panel A6 (area 500): retention latch switches 1..5 from right to left; the top of a switch moves it
-- towards RELEASE, the bottom towards LATCH. The first latch group's lines: latched 3j, released
-- 3j + 1, ready to latch 3j + 2 for latch j = 0..4.
local A6 = 500
local function latch_u(j) return 0.651142 - (j - 1) * 0.0735828 + 0.0297 end
local LATCH_TOP, LATCH_BOTTOM = 0.8632, 0.9186
function bay.latch_switches(top) for j = 1, 5 do vc_click(A6, latch_u(j), top and LATCH_TOP or LATCH_BOTTOM) end end
function bay.all_latches(k)
  for j = 0, 4 do if not bay.set("LATCH0_STATE", 3 * j + k) then return false end end
  return true
end
bay.LATCHED, bay.RELEASED, bay.READY = 0, 1, 2
function bay.snapshot_latches()
  for j = 1, 5 do snapshot("vc:" .. (529 + j), "a6-latch" .. j .. ".png") end
end

-- Panel A8 (area 430): click points of its switches (the up and down halves of a vertical switch,
-- the left and right ends of a horizontal one) and of its three knobs, one position down and up from
-- each position.
local A8 = 430
function bay.a8(point, event) vc_click(A8, point[1], point[2], event) end
bay.A8 = {
  port_mpm_cover = {0.2793, 0.8488},
  port_mpm_deploy = {up = {0.2793, 0.8400}, down = {0.2793, 0.8576}},
  port_rms_latches = {up = {0.2793, 0.7059}, down = {0.2793, 0.7234}},
  ee_mode = {up = {0.6393, 0.7059}, down = {0.6393, 0.7234}},
  brace_release = {port = {0.5960, 0.8488}},
  rms_select = {port = {0.1360, 0.1996}, stbd = {0.1840, 0.1996}},
  drive = {plus = {0.7193, 0.8400}, minus = {0.7193, 0.8576}},
}
local KNOBS = {
  parameter = {
    count = 8,
    down = {nil, {0.4749, 0.4860}, {0.4630, 0.4781}, {0.4586, 0.4674}, {0.4630, 0.4567}, {0.4749, 0.4488},
            {0.4911, 0.4459}, {0.5073, 0.4488}},
    up = {{0.4911, 0.4459}, {0.5073, 0.4488}, {0.5192, 0.4567}, {0.5236, 0.4674}, {0.5192, 0.4781},
          {0.5073, 0.4860}, {0.4911, 0.4889}, nil},
  },
  joint = {
    count = 8,
    down = {nil, {0.3073, 0.4860}, {0.2911, 0.4889}, {0.2749, 0.4860}, {0.2630, 0.4781}, {0.2586, 0.4674},
            {0.2630, 0.4567}, {0.2749, 0.4488}},
    up = {{0.2630, 0.4567}, {0.2749, 0.4488}, {0.2911, 0.4459}, {0.3073, 0.4488}, {0.3192, 0.4567},
          {0.3236, 0.4674}, {0.3192, 0.4781}, nil},
  },
  mode = {
    count = 12,
    down = {{0.8479, 0.2018}, {0.8435, 0.2125}, {0.8316, 0.2204}, {0.8154, 0.2232}, {0.7992, 0.2204},
            {0.7873, 0.2125}, {0.7829, 0.2018}, {0.7873, 0.1911}, {0.7992, 0.1832}, {0.8154, 0.1804},
            {0.8316, 0.1832}, {0.8435, 0.1911}},
    up = {{0.7829, 0.2018}, {0.7873, 0.1911}, {0.7992, 0.1832}, {0.8154, 0.1804}, {0.8316, 0.1832},
          {0.8435, 0.1911}, {0.8479, 0.2018}, {0.8435, 0.2125}, {0.8316, 0.2204}, {0.8154, 0.2232},
          {0.7992, 0.2204}, {0.7873, 0.2125}},
    wraps = 12,
  },
}
bay.PARAMETER = {JOINT_ANGLE = 4, POSITION = 6, TEST = 7}
bay.MODE = {SINGLE = 2, OPR_CMD = 11}
-- Where a knob stands, from the line its position drives; nil when no line is set.
local KNOB_LINES = {
  parameter = function(p) return "A8_LED", p end,
  joint = function(p) return "RMS_SINGLE_JOINT", 7 - p end,
  mode = function(p) return "RMS_MODE", p end,
}
function bay.knob_position(name)
  for p = 0, KNOBS[name].count - 1 do
    if bay.set(KNOB_LINES[name](p)) then return p end
  end
  return nil
end
-- Turns a knob one click at a time to position, the short way round for the one that wraps.
function bay.turn_knob(name, position)
  local k = KNOBS[name]
  local at = bay.knob_position(name)
  if at == nil then error("the " .. name .. " knob of panel A8 drives no line") end
  local clicks = 0
  while at ~= position do
    local up
    if k.wraps then up = (position - at) % k.wraps <= k.wraps / 2 else up = position > at end
    bay.a8((up and k.up or k.down)[at + 1])
    wait(0)
    local now = bay.knob_position(name)
    clicks = clicks + 1
    if now == at or clicks > 12 then error("the " .. name .. " knob of panel A8 does not turn") end
    at = now
  end
end

-- The arm: joints 0..5 (SY, SP, EP, WP, WY, WR), their angles from "RMS_DATA" (angle * 5 / 9999), the
-- Joint knob position that selects each (7 - joint).
bay.JOINTS = {"SY", "SP", "EP", "WP", "WY", "WR"}
function bay.joint_angle(j) return bay.line("RMS_DATA", j) * 9999 / 5 end
function bay.ee(n) return bay.set("RMS_EE", n) end
bay.EE = {CAPTURED = 6, EXTENDED = 7, CLOSED = 8, OPEN = 9, RIGIDIZED = 10, DERIGIDIZED = 11}

-- Drives joint j with the single-joint switch until its angle is within half a step of target.
function bay.drive_joint(j, target)
  bay.turn_knob("joint", 7 - j)
  local angle = bay.joint_angle(j)
  if math.abs(target - angle) < 0.01 then return end
  local switch = target > angle and bay.A8.drive.plus or bay.A8.drive.minus
  local sign = target > angle and 1 or -1
  local limit = simt() + math.abs(target - angle) / 0.4 + 10  -- slower than the vernier rate: stuck
  bay.a8(switch)
  local last = angle
  while true do
    wait(0)
    angle = bay.joint_angle(j)
    local step = math.abs(angle - last)
    last = angle
    if sign * (target - angle) <= step / 2 then break end
    if simt() > limit then
      bay.a8(switch, 4)
      error(string.format("joint %s stuck at %.4f deg on its way to %.4f", bay.JOINTS[j + 1], angle, target))
    end
  end
  bay.a8(switch, 4)
  wait(0)
end

-- Drives the joints one by one, in the order given, to the angles of pose (degrees, SY..WR).
function bay.drive_arm(pose, order)
  for _, j in ipairs(order) do bay.drive_joint(j, pose[j + 1]) end
end

-- The end effector's trigger on the hand controller: CTRL+RETURN captures, CTRL+BACK releases, while
-- held. CTRL is let go first, so the key's release drops the command line.
local function trigger(key)
  key_down("CTRL+" .. key)
  wait(0.5)
  key_up("LCTRL")
  key_up(key)
end
function bay.capture() trigger("RETURN") end
function bay.release() trigger("BACK") end

-- Poses from scripts/arm_poses.py for the payload on the first latch group at the middle of the bay
-- (mission PayloadBay): the end effector on its grapple fixture, pointing down, and the payload lifted
-- 4.5 m straight up from there, clear of the bay.
bay.GRAPPLE = {16.6462, 46.1207, -88.0559, -53.8515, 18.6328, 17.5961}
bay.LIFTED = {24.5797, 57.9923, -69.0570, -87.3062, 17.6535, 25.8818}
-- Joint orders (0 SY .. 5 WR): from the stowed arm the shoulder raises the arm off the sill first and
-- the wrist rolls before it pitches down onto the fixture; from the fixture up the hand stays within
-- 0.7 m of the line above it. Lowering drives the lift order backwards.
bay.APPROACH = {1, 0, 2, 5, 4, 3}
bay.LIFT_ORDER = {4, 1, 0, 3, 2, 5}

return bay
