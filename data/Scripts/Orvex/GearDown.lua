-- The gear job: from the commander's seat, arm and lower the landing gear with the keys, swing both
-- air data probes out with their levers on panel C3, wait until the gear is down and the probes are
-- out, then take a picture of the HUD and save the scenario. Written for the approach scenario.
local orbiter = vessel.get_focusinterface()
if orbiter == nil then
  error("the gear job needs a focus vessel")
end
if not vc_position(0) then
  error("the commander's seat cannot be loaded")
end

-- Panel C3's area and the probe levers on it (u across, v from the lever's middle to its upper part).
local c3_area = 300
local lever_u = {left = 0.1147, right = 0.1788}
local lever_v, lever_up_v = 0.809, 0.781
local LBDOWN, LBUP, LBPRESSED = 1, 4, 16
for side, u in pairs(lever_u) do
  -- A lever is pulled, pushed one notch up (STOW to DEPLOY) and let go.
  vc_click(c3_area, u, lever_v, LBDOWN)
  vc_click(c3_area, u, lever_up_v, LBPRESSED)
  vc_click(c3_area, u, lever_up_v, LBUP)
end

key("CTRL+G")
key("G")
log(string.format("Gear job: gear armed and lowering at simulation time %.2f s", simt()))

-- The gear takes about 3.3 s, a probe 15 s.
wait(16)
snapshot("hud", "hud-commander.png")
save("GearDown.scn")
log(string.format("Gear job: saved at simulation time %.2f s", simt()))
