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

-- The large order's items carry what a planner's store asks of an item (a priority of its own per
-- product, a language, a production lot, piece counts), so that they can be changed as any other.
UPDATE tavro_pcp.item_tabela_pcp i
   SET prioridade_producao = x.n, id_idioma = 1, id_parametro_lote = 1, qtd_minima_pecas = 1,
       qtd_maxima_pecas = 12, limite_minimo_peso = 18, limite_maximo_peso = 22,
       -- the line works in stages: the item is made at the last one
       id_processo = (SELECT lp.id_processo FROM tavro_pcp.linha_producao_processo lp
                       WHERE lp.id_linha_producao = x.id_linha_producao
                       ORDER BY lp.sequencia DESC, lp.id_processo LIMIT 1)
  FROM (SELECT y.id_item_tabela_pcp, t.id_linha_producao,
               row_number() OVER (PARTITION BY y.sequencial_produto ORDER BY y.id_item_tabela_pcp) AS n
          FROM tavro_pcp.item_tabela_pcp y
          JOIN tavro_pcp.tabela_pcp t ON t.id_tabela_pcp = y.id_tabela_pcp
         WHERE t.descricao = 'OP GRANDE') x
 WHERE x.id_item_tabela_pcp = i.id_item_tabela_pcp;

-- The deboning line controls slaughter lots, which rules out pallet labels; its products are not
-- moved grouped by lot (that asks for one), so that its items can be stored.
UPDATE tavro_ven.produto SET forma_movimentacao = NULL WHERE sequencial_linha = 1;
