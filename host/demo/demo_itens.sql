-- Items to produce: why the blocked storage addresses are blocked, so that an item that asks for
-- one is refused with the reason; and the advance of the prepaid export order paid in full, so
-- that its items can be stored as the planner changes them. Run after demo_plant.sql.
INSERT INTO tavro_mat.motivo_bloqueio_endereco (id_motivo_bloqueio_endereco, descricao) VALUES
    (1, 'Inventário rotativo'), (2, 'Manutenção da estrutura');
INSERT INTO tavro_mat.historico_bloqueio_endereco (id_historico_bloqueio_endereco, id_endereco_almoxarifado,
       id_motivo_bloqueio_endereco, tipo, data, usuario, observacao)
SELECT row_number() OVER (ORDER BY e.id_endereco_almoxarifado), e.id_endereco_almoxarifado,
       1 + (e.id_endereco_almoxarifado % 2)::int, 'B', current_date - 2, 'supervisor', 'Bloqueio programado'
  FROM tavro_mat.endereco_almoxarifado e
 WHERE e.situacao = 'B';
UPDATE tavro_fin.ordem_pagamento_item SET valor_vinculado = 2000000 WHERE id_ordem_pagamento_item = 1;
