-- Opens the payload bay and lets the payload go, from the RMS work station: both door enable switches
-- and the door switch up on the payload-bay door panel (latch pairs, then the doors), both mechanism
-- power switches up, the radiator latches released and the radiators deployed, then panel A6's five
-- retention latch switches at RELEASE until the latch group lets the payload go. Saves
-- "PayloadBayOpen.scn". Written for Scenarios/Orvex/PayloadBay.scn.
local orbiter = vessel.get_focusinterface()
if orbiter == nil then error("the payload-bay job needs a focus vessel") end
if not vc_position(9) then error("the RMS work station cannot be loaded") end

-- The payload-bay door panel (area 100): u of each switch, v of the up and down halves of its row.
local BAY = 100
local ROW = {{0.15, 0.22}, {0.5, 0.57}, {0.82, 0.9}}
local function bay_switch(u, row, up) vc_click(BAY, u, ROW[row][up and 1 or 2]) end
local DOOR_ENABLE = {0.2, 0.35}
local MECH_POWER = {0.5, 0.65}
local DOOR = 0.19
local RADIATOR_LATCH = {0.345, 0.5}
local RADIATOR = {0.66, 0.82}

-- Panel A6 (area 500): latch switches 1..5 from right to left; the top of a switch moves it towards
-- RELEASE, the bottom towards LATCH.
local A6 = 500
local function latch_u(j) return 0.651142 - (j - 1) * 0.0735828 + 0.0297 end
local LATCH_TOP, LATCH_BOTTOM = 0.8632, 0.9186

local function wait_for(what, seconds, done)
  local waited = 0
  while not done() do
    if waited >= seconds then error(what .. " did not happen within " .. seconds .. " s") end
    wait(1)
    waited = waited + 1
  end
  log(string.format("PayloadBay: %s at %.1f s", what, simt()))
end
local function line(bundle, n) return (select(n + 1, orbiter:read_discrete(bundle))) or 0 end
local function set(v) return v > 4.7 end

for _, u in ipairs(DOOR_ENABLE) do bay_switch(u, 1, true) end
bay_switch(DOOR, 2, true)
-- The doors and their latches do not report on lines: the whole sequence takes about 176 s.
wait(180)
log(string.format("PayloadBay: doors open at %.1f s", simt()))

for _, u in ipairs(MECH_POWER) do bay_switch(u, 1, true) end
for _, u in ipairs(RADIATOR_LATCH) do bay_switch(u, 2, true) end
wait(27)
for _, u in ipairs(RADIATOR) do bay_switch(u, 2, true) end
wait(44)
log(string.format("PayloadBay: radiators deployed at %.1f s", simt()))

for j = 1, 5 do vc_click(A6, latch_u(j), LATCH_TOP) end
wait_for("payload released", 40, function()
  for j = 0, 4 do if not set(line("LATCH0_STATE", 3 * j + 1)) then return false end end
  return true
end)
-- Back to OFF, so the loaded run starts from the switches at rest.
for j = 1, 5 do vc_click(A6, latch_u(j), LATCH_BOTTOM) end
wait(1)
save("PayloadBayOpen.scn")
