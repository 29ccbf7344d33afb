-- Docks the target of Scenarios/Orvex/Docking.scn as a crew would from panel A7A3/A8A3: power the
-- docking system, arm it, run the ring out to its initial position, wait for the capture, and draw
-- the target in with RING IN until the ring is stowed. It reads the state it finds, so it also
-- finishes a docking from a scenario saved part-way (the control unit comes up unpowered after a load).
local sts = vessel.get_interface("Atlantis")
local target = vessel.get_interface("Target")

local PANEL = 11010  -- the panel's mouse area
local BUTTONS = {  -- centres of the push buttons in the area
  POWER_ON = {0.6665, 0.819}, RING_OUT = {0.8274, 0.819}, RING_IN = {0.9082, 0.819},
  APDS_CIRC_PROT_OFF = {0.6665, 0.9325},
}

local function press(name)
  local b = BUTTONS[name]
  vc_click(PANEL, b[1], b[2], 1)  -- down: the button's line is set
  wait(0.5)
  vc_click(PANEL, b[1], b[2], 4)  -- up
  wait(0.1)
end

-- Indication lines of the control unit (line n is the n+1-th of the bundle's voltages).
local function lit(bundle, line)
  local v = {sts:read_discrete(bundle)}
  return (v[line + 1] or 0) > 2.5
end
local function docked() return target:get_parent() == "Atlantis" end

local function wait_for(what, condition, limit)
  local until_t = simt() + limit
  while not condition() do
    if simt() > until_t then error("Docking: no " .. what .. " within " .. limit .. " s") end
    wait(0.5)
  end
  log(string.format("Docking: %s at %.1f s", what, simt()))
end

vc_position(8)  -- the aft pilot station, facing panels A7 and A8
wait(0.5)
press("POWER_ON")
press("APDS_CIRC_PROT_OFF")
if not docked() then
  press("RING_OUT")
  wait_for("ring at the initial position", function() return lit("DSCU_TO_PANELA8A3_A", 3) end, 240)
  wait_for("capture", docked, 200)
end
press("RING_IN")
wait_for("ring at the final position", function() return lit("DSCU_TO_PANELA8A3_B", 8) end, 240)
wait(20)  -- the light comes on 16 s before the ring is home
if not docked() then error("Docking: the target came loose") end
log("Docking: the target is docked on the stowed ring")
